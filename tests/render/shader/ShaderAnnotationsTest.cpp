/*
 * Checks how the annotation behind a GLSL uniform declaration becomes a uniform record, default
 * words, an effect attribute, a constant line, a variable binding or a sequence driver. The first
 * tests call the parser directly. Most of the others assemble a fragment stage on an
 * fxShaderOwned, then compare the program's uniform list with the effect's value buffer and
 * attributes, which address the same words. The error text, assembly buffer, log, variable list
 * and seed list are reached through static calls, so tests read or reset them around their own
 * assembly.
 */
#include "nimbar/render/shader/ShaderUniform.h"

#include "render/shader/ShaderOwnerEffect.h"
#include "render/shader/ShaderTestSupport.h"
#include "nimbar/sequence/Sequence.h"
#include "nimbar/sequence/fxSequence.h"
#include "nimbar/drivers/SequenceDriver.h"
#include "nimbar/effects/framework/FxAttribute.h"
#include "nimbar/effects/framework/NoneDriver.h"
#include "nimbar/variables/SeedManager.h"
#include "nimbar/variables/Seed.h"
#include "nimbar/variables/VariableColor.h"
#include "nimbar/variables/VariableFloat.h"
#include "nimbar/variables/VariableManager.h"
#include "nimbar/render/shader/ShaderAssembler.h"
#include "nimbar/render/shader/ShaderUniformTable.h"
#include "nimbar/core/Log.h"
#include "support/DriverTestEffect.h"
#include "support/VariableTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using Type = FxAttributeType;

std::vector<float> Floats(std::initializer_list<float> values) { return values; }

// The value buffer holds raw 32-bit words, so a float is compared with a word through its bit
// pattern.
uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

// Whether the effect's fragment stage assembles (no GL); the text stays with the effect.
bool Assembles(fxShaderOwned& effect, const std::string& lines) {
    // A false result does not mean that nothing was registered: the declarations after a faulty
    // one are still read, which the FadeIn and big[1100] tests rely on.
    effect.SetFragment(EngineStage(lines));
    return effect.program.AssembleStage(SHADER_ID_Fragment);
}

// Returns a reference into the program's list, so tests call it again after a rebuild instead of
// holding on to the old record.
const ShaderUniform& Uniform(const fxShaderOwned& effect, const std::string& name) {
    const int i = effect.program.FindUniform(name);
    EXPECT_GE(i, 0) << name << " not registered";
    // A missing name must not index the list with -1. The empty record is static because the
    // function returns a reference, and it lets the remaining checks run after the failed
    // expectation.
    static const ShaderUniform none;
    return i < 0 ? none : effect.program.GetUniforms()[static_cast<size_t>(i)];
}

} // namespace

// Each row pairs one declaration with the full parse result. The rows also fix precedence: a later
// semantic replaces an earlier one (TIME,FADE gives Fade), yet COLORS,RESOLUTION keeps attribute
// type 12 from COLORS. A keyword that does not suit the type is dropped without failing the line,
// as COLOR and FRAME are on a float.
TEST(ShaderAnnotations, GrammarTable) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* line;
        int type, count, semantic;
        uint32_t flags;
        // -1 means the annotation asks for no particular attribute type; in these rows only COLOR
        // and COLORS set one, and COLOR gives 10 for a vec3 but 11 for a vec4.
        int attributeType;
        const char* attribute;
        float minimum, maximum;
        std::vector<float> defaults; // read as floats (ints for bool and int uniforms)
        const char* variable;
    };
    // The range reported when MIN and MAX are absent, or present without a number as in "MIN=".
    const float lo = -1e10f, hi = 1e10f;
    // Defaults are converted to the uniform's type: a bool given 2 stores 1, an int given
    // 99999999999 clamps to 2147483647 and 7.9 truncates to 7, while a float given 1e40 becomes
    // infinity. Brackets and semicolons between numbers are skipped, so "(1,-2);3)" yields 1, -2,
    // 3. A word after numbers counts as 0, but "Unknown" with no number before it adds no default.
    for (const Case& c : std::initializer_list<Case>{
             {"uniform float fSpeed; //ATTR=Speed,MIN=0,MAX=10,0.5", UniformType_Float, 1, 0, 0, -1, "Speed", 0, 10,
              Floats({0.5f}), ""},
             {"uniform int iCount; //CONST,ATTR=Count,3", UniformType_Int, 1, 0, UniformFlags_Const, -1, "Count", lo,
              hi, Floats({3}), ""},
             {"uniform bool b; //DEFINE,FRAME,2", UniformType_Bool, 1, UniformSemantic_Frame, UniformFlags_Const, -1,
              "", lo, hi, Floats({1}), ""},
             {"uniform float t; //TIME,FADE", UniformType_Float, 1, UniformSemantic_Fade, 0, -1, "", lo, hi, {}, ""},
             {"uniform float t; //DELTATIME", UniformType_Float, 1, UniformSemantic_DeltaTime, 0, -1, "", lo, hi, {},
              ""},
             {"uniform float t; //FRAMERATE", UniformType_Float, 1, UniformSemantic_FrameRate, 0, -1, "", lo, hi, {},
              ""},
             {"uniform float f; //COLOR,FRAME", UniformType_Float, 1, 0, 0, -1, "", lo, hi, {}, ""},
             {"uniform vec3 c; //COLORS", UniformType_Vec3, 1, UniformSemantic_ColorScaled, 0, 12, "", lo, hi, {}, ""},
             {"uniform vec3 c; //COLOR", UniformType_Vec3, 1, UniformSemantic_Color, 0, 10, "", lo, hi, {}, ""},
             {"uniform vec4 c; //COLOR", UniformType_Vec4, 1, UniformSemantic_Color, 0, 11, "", lo, hi, {}, ""},
             {"uniform vec4 c; //COLORS,RESOLUTION", UniformType_Vec4, 1, UniformSemantic_Resolution, 0, 12, "", lo,
              hi, {}, ""},
             {"uniform vec4 r; //VIEWPORTOUT", UniformType_Vec4, 1, 0, UniformFlags_ViewportOut, -1, "", lo, hi, {},
              ""},
             {"uniform vec4 r; //TEXTUREUV12", UniformType_Vec4, 1, UniformSemantic_TextureUv0 + 12, 0, -1, "", lo, hi,
              {}, ""},
             {"uniform vec4 r; //TEXTUREMAT2x", UniformType_Vec4, 1, UniformSemantic_TextureMat0 + 22, 0, -1, "", lo,
              hi, {}, ""}, // "x" counts as a digit: ('x' - '0') % 10 = 2
             {"uniform vec2 s; //TEXTURELOD5", UniformType_Vec2, 1, UniformSemantic_TextureLod0 + 5, 0, -1, "", lo, hi,
              {}, ""},
             {"uniform vec2 s; //TEXTURELOD-1", UniformType_Vec2, 1, UniformSemantic_TextureLod0, 0, -1, "", lo, hi, {},
              ""}, // a sign below "0" clamps to unit 0, never into the variable code
             {"uniform vec2 s; //TEXTURELOD", UniformType_Vec2, 1, 0, 0, -1, "", lo, hi, {}, ""},
             {"uniform sampler2D t; //TEXTURE3", UniformType_Sampler2D, 1, UniformSemantic_Texture0 + 3, 0, -1, "", lo,
              hi, {}, ""},
             {"uniform samplerCube t; //TEXTURE31", UniformType_SamplerCube, 1, UniformSemantic_Texture0 + 24, 0, -1, "",
              lo, hi, {}, ""},
             {"uniform sampler3D t;", UniformType_Sampler3D, 1, 0, 0, -1, "", lo, hi, {}, ""},
             {"uniform sampler1D t; //TIME", UniformType_Sampler1D, 1, 0, 0, -1, "", lo, hi, {}, ""},
             {"uniform mat4 m; //CAMERA", UniformType_Mat4, 1, UniformSemantic_CamViewInv, 0, -1, "", lo, hi, {}, ""},
             {"uniform mat4 m; //CAMMVPINV", UniformType_Mat4, 1, UniformSemantic_CamMVPInv, 0, -1, "", lo, hi, {}, ""},
             {"uniform mat4 m; //CAMMV", UniformType_Mat4, 1, UniformSemantic_CamMV, 0, -1, "", lo, hi, {}, ""},
             {"uniform mat4 m; //CAMPROJINV", UniformType_Mat4, 1, UniformSemantic_CamProjInv, 0, -1, "", lo, hi, {},
              ""},
             {"uniform float x[8];", UniformType_Float, 8, 0, 0, -1, "", lo, hi, {}, ""},
             {"uniform vec3 v; //VAR=Palette.sky.g,EXTERN", UniformType_Vec3, 1, 0, UniformFlags_Extern, -1, "", lo,
              hi, {}, "Palette.sky.g"},
             {"uniform int s; //SEED=Flavour", UniformType_Int, 1, 0, 0, -1, "", lo, hi, {}, "Flavour"},
             {"uniform vec4 v; //(1,-2);3)", UniformType_Vec4, 1, 0, 0, -1, "", lo, hi, Floats({1, -2, 3}), ""},
             {"uniform float f; //MIN=,ATTR=,VAR=,Unknown", UniformType_Float, 1, 0, 0, -1, "", lo, hi, {}, ""},
             {"uniform float f; //1e40,-1e40,x", UniformType_Float, 1, 0, 0, -1, "", lo, hi, Floats({inf, -inf, 0}),
              ""},
             {"uniform int i; //99999999999,7.9", UniformType_Int, 1, 0, 0, -1, "", lo, hi,
              Floats({2147483647.0f, 7}), ""},
         }) {
        SCOPED_TRACE(c.line);
        UniformAnnotation a;
        ASSERT_TRUE(ParseUniformAnnotation(c.line, a));
        EXPECT_EQ(a.type, c.type);
        EXPECT_EQ(a.arrayCount, c.count);
        EXPECT_EQ(a.semantic, c.semantic);
        EXPECT_EQ(a.flags, c.flags);
        EXPECT_EQ(a.attributeType, c.attributeType);
        EXPECT_EQ(a.attributeName, c.attribute);
        EXPECT_EQ(a.rangeMin, c.minimum);
        EXPECT_EQ(a.rangeMax, c.maximum);
        EXPECT_EQ(a.variableName, c.variable);
        // Stops here on a wrong count, since the loop below would otherwise compare words that the
        // parser did not fill.
        ASSERT_EQ(a.defaultCount, static_cast<int>(c.defaults.size()));
        for (size_t i = 0; i < c.defaults.size(); ++i) {
            const bool ints = c.type == UniformType_Int || c.type == UniformType_Bool;
            // Int and bool defaults are stored as integers and the others as float bits, so the
            // word must be read by type: 3 is the word 3 for an int, but 0x40400000 for a float.
            // For 2147483647 both sides round to the same float, 2147483648, so the comparison
            // still holds.
            const float got = ints ? static_cast<float>(static_cast<int32_t>(a.defaults[i]))
                                   : std::bit_cast<float>(a.defaults[i]);
            EXPECT_EQ(got, c.defaults[i]) << "default " << i;
        }
    }
}

// The match is strict: "uniform", exactly one space, a known type, then a name. Two spaces, a
// missing name, a leading comment sign or a type outside the list (dvec2, mat3) all make the
// parser return false.
TEST(ShaderAnnotations, OnlyUniformDeclarationsOfKnownTypesAreRead) {
    for (const char* line : {"float x;", "uniform dvec2 y;", "uniform float ;", "uniform  float x;", "",
                             "// uniform float x;", "uniformfloat x;", "uniform mat3 m;"}) {
        SCOPED_TRACE(line);
        UniformAnnotation a;
        EXPECT_FALSE(ParseUniformAnnotation(line, a));
    }
    UniformAnnotation a;
    std::string many = "uniform float f; //";
    // Writes the numbers 0 to 19, so each default equals its index and slot 15 tells whether the
    // first sixteen were kept or the last.
    for (int i = 0; i < 20; ++i) many += std::to_string(i) + ",";
    ASSERT_TRUE(ParseUniformAnnotation(many, a));
    EXPECT_EQ(a.defaultCount, 16) << "the first sixteen defaults count";
    EXPECT_EQ(std::bit_cast<float>(a.defaults[15]), 15.0f);
}

// An empty suffix gives -1, meaning no unit, which is why a bare TEXTURELOD has no semantic in the
// table above. Other characters are computed as (c - '0') % 10 and the result is clamped to 0..24.
// For "1-", '-' is 45 and '0' is 48, so the second digit is -3 and the unit is 10 - 3 = 7. For
// "3x", 'x' gives 72 % 10 = 2, so 32 clamps to 24.
TEST(ShaderAnnotations, TextureNumbersStayWithinTheUnits) {
    struct Case {
        const char* suffix;
        int unit;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"", -1}, {"0", 0}, {"9", 9}, {"24", 24}, {"25", 24}, {"99", 24}, {"3xyz", 24},
             {"-1", 0}, {"-", 0}, {"/", 0}, {"1-", 7}, {"07", 7}}) {
        SCOPED_TRACE(c.suffix);
        EXPECT_EQ(ReadTextureUnitSuffix(c.suffix), c.unit);
    }
}

// The float ATTR case: a Float attribute with its range over four words that
// start with the default; a rebuild keeps a value edited since.
TEST(ShaderAnnotations, AnAttributeOverTheValueBufferSurvivesARebuild) {
    fxShaderOwned effect;
    ASSERT_TRUE(Assembles(effect, "uniform float fSpeed; // ATTR=Speed, MIN=0, MAX=10, 0.5")) << shShader::GetErrorText();
    FxAttribute* speed = effect.Attribute("Speed");
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(speed->type, Type::Float);
    EXPECT_EQ(speed->min.f, 0.0f);
    EXPECT_EQ(speed->max.f, 10.0f);
    const ShaderUniform& u = Uniform(effect, "fSpeed");
    // Even a single float reserves four words, which leaves room for a wider attribute, such as a
    // Vec4, over the same slot.
    EXPECT_EQ(u.size, 4);
    // The offset counts from the fxBase part of the effect to the uniform's first word, so the
    // attribute and the uniform share storage and no copy between them is needed.
    EXPECT_EQ(speed->offset, FieldOffset(static_cast<fxBase*>(&effect), effect.values.data() + u.valueSlot));
    EXPECT_EQ(speed->ValueIn<float>(&effect), 0.5f);
    EXPECT_EQ(fxShaderOwned::GetClassInfo()->FindAttribute("Speed"), nullptr) << "the shared record stays as it was";

    // Written through the attribute and read back below through the uniform, which shows both that
    // they share the word and that the rebuild leaves it alone.
    speed->ValueIn<float>(&effect) = 7.25f;
    ASSERT_TRUE(effect.program.AssembleStage(SHADER_ID_Fragment));
    EXPECT_EQ(effect.Float("fSpeed"), 7.25f) << "defaults apply only to a new uniform";
    EXPECT_EQ(effect.Attribute("Speed"), speed) << "no second attribute";

    // Another instance has its own record and its own default.
    fxShaderOwned other;
    ASSERT_TRUE(Assembles(other, "uniform float fSpeed; // ATTR=Speed, MIN=0, MAX=10, 0.5"));
    EXPECT_NE(other.Attribute("Speed"), speed);
    EXPECT_EQ(other.Float("fSpeed"), 0.5f);
}

// The CONST case: a constant line in the header, the declaration commented
// out; an attribute change rebuilds at the next Begin, the same value not.
TEST(ShaderAnnotations, AConstantComesFromItsAttributeIntoTheHeader) {
    fxShaderOwned effect;
    ASSERT_TRUE(Assembles(effect, "uniform int iCount; // CONST, ATTR=Count, 3")) << shShader::GetErrorText();
    // The buffer is static and holds the text of the latest assembly, so it has to be read before
    // another stage is assembled.
    const std::string& text = shShader::GetAssemblyBuffer();
    EXPECT_NE(text.find("const int iCount = 3;\n"), std::string::npos) << text;
    // The declaration is disabled by writing // over its first two letters. The text keeps its
    // length, and the header line is left as the only declaration of iCount.
    EXPECT_NE(text.find("//iform int iCount;"), std::string::npos) << text;
    // The default has to be in the value buffer before the constant line is written; in the other
    // order the header would carry the empty value 0.
    EXPECT_EQ(text.find("const int iCount = 0;"), std::string::npos);
    FxAttribute* count = effect.Attribute("Count");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->type, Type::Int);

    // Begin runs UpdateConstants first: the line follows the attribute (the
    // rebuild that follows is counted in the GL tests).
    count->ValueIn<int32_t>(&effect) = 5;
    effect.program.UpdateConstants();
    EXPECT_EQ(effect.program.GetConstLines().at(0).text, "const int iCount = 5;\n");
    // The line is replaced in place. A second line for the same name would declare iCount twice in
    // the header.
    ASSERT_EQ(effect.program.GetConstLines().size(), 1u);
}

// GLSL has no literal for infinity or NaN, so such values are written as their bits through
// uintBitsToFloat, while finite ones use plain decimals.
TEST(ShaderAnnotations, NonFiniteAndExtremeConstantsAreWrittenAsGlslAccepts) {
    struct Case {
        float value;
        const char* text;
    };
    for (const Case& c : std::initializer_list<Case>{
             {1.5f, "const float k = 1.500000;\n"},
             {std::numeric_limits<float>::infinity(), "const float k = uintBitsToFloat(0x7f800000u);\n"},
             {-std::numeric_limits<float>::infinity(), "const float k = uintBitsToFloat(0xff800000u);\n"},
             {std::bit_cast<float>(0x7fc00000u), "const float k = uintBitsToFloat(0x7fc00000u);\n"},
         }) {
        SCOPED_TRACE(c.text);
        shShader shader;
        EXPECT_TRUE(shader.SetConstFloat("k", c.value));
        EXPECT_EQ(shader.GetConstLines().at(0).text, c.text);
        // Change is judged on bits, not with float equality: NaN never equals itself, so a NaN
        // constant would otherwise report a change on each call.
        EXPECT_FALSE(shader.SetConstFloat("k", c.value)) << "the same bits again: no change, no rebuild";
    }
    shShader shader;
    // In GLSL, -2147483648 is a minus applied to 2147483648, which does not fit an int, so the
    // smallest int is written as a subtraction.
    shader.SetConstInt("n", std::numeric_limits<int>::min());
    EXPECT_EQ(shader.GetConstLines().at(0).text, "const int n = (-2147483647 - 1);\n");

    // A constant uniform held at NaN changes its line once, not at every Begin.
    std::string errors;
    ShaderUniformTable table(errors);
    std::vector<uint32_t> words(16);
    // The table writes into this vector and does not own it, so words must outlive the calls
    // below. The arguments are the buffer, its offset from the owner and its capacity in words.
    table.SetValueBuffer(words.data(), 0, 16);
    const int k = table.Register("f", UniformType_Float, 0, UniformFlags_Const, 1, nullptr);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    table.Write(k, &nan, 1);
    table.UpdateConstants();
    // Taking the change also clears it. Without this call the change from the first update would
    // still be pending, and the check after the second update would fail.
    EXPECT_TRUE(table.TakeConstantChange());
    EXPECT_EQ(table.GetConstLines().at(0).text, "const float f = uintBitsToFloat(0x7fc00000u);\n");
    table.UpdateConstants();
    EXPECT_FALSE(table.TakeConstantChange()) << "NaN is unchanged from NaN";
}

// A vec3 has three components, but COLORS needs a fourth word for the scale. The fourth default,
// 2, must therefore land in w and not be cut off at the size of the GLSL type.
TEST(ShaderAnnotations, AColourScaledUniformGetsItsAttributeOverFourWords) {
    fxShaderOwned effect;
    ASSERT_TRUE(Assembles(effect, "uniform vec3 c; // COLORS, ATTR=Tint, 1, 0.5, 0, 2"));
    FxAttribute* tint = effect.Attribute("Tint");
    ASSERT_NE(tint, nullptr);
    EXPECT_EQ(tint->type, Type::ColorScaled);
    EXPECT_EQ(Uniform(effect, "c").size, 4);
    const glm::vec4& v = tint->ValueIn<glm::vec4>(&effect);
    EXPECT_EQ(v, glm::vec4(1.0f, 0.5f, 0.0f, 2.0f));
}

TEST(ShaderAnnotations, AttributesAreDeclaredOnlyWhereTheirValueFits) {
    struct Case {
        const char* line;
        int attributeType; // -1: none declared
        // Counts direct children only. A vector has one per component; an array has one count node
        // plus one per element, so float x[3] gives 4 and vec2 x[2] gives 3, however wide the
        // element is.
        int children;      // of the declared node
    };
    for (const Case& c : std::initializer_list<Case>{
             {"uniform bool b; //ATTR=A", int(Type::Bool), 0},
             {"uniform int i; //ATTR=A", int(Type::Int), 0},
             {"uniform vec2 v; //ATTR=A", int(Type::Vec2), 2},
             {"uniform vec3 v; //ATTR=A", int(Type::Vec3), 3},
             {"uniform vec4 v; //COLOR,ATTR=A", int(Type::ColorRGBA), 4},
             {"uniform mat4 m; //ATTR=A", -1, 0},            // a Transform3D is larger than the matrix
             {"uniform sampler2D t; //ATTR=A", -1, 0},       // samplers have no value
             {"uniform float t; //TIME,ATTR=A", -1, 0},      // TIME reserves no words
             {"uniform vec2 s; //TEXTURELOD1,ATTR=A", -1, 0}, // nor do the table entries
             {"uniform float x[3]; //ATTR=A", int(Type::Array), 4},
             {"uniform vec2 x[2]; //ATTR=A", int(Type::Array), 3},
         }) {
        SCOPED_TRACE(c.line);
        // The rows all use the name A, so each needs its own effect; otherwise an attribute from
        // an earlier row would be found.
        fxShaderOwned effect;
        ASSERT_TRUE(Assembles(effect, c.line)) << shShader::GetErrorText();
        FxAttribute* a = effect.Attribute("A");
        if (c.attributeType < 0) {
            // Assembly has already succeeded at this point: an attribute that cannot be placed is
            // left out without an error, and the uniform stays usable.
            EXPECT_EQ(a, nullptr);
            continue;
        }
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(int(a->type), c.attributeType);
        EXPECT_EQ(a->children.size(), size_t(c.children));
    }
}

// The range is converted to the element type by truncating toward zero, so MIN=-2.7 becomes -2 and
// MAX=9.9 becomes 9.
TEST(ShaderAnnotations, ArrayAttributesAddressTheCountAndEveryElement) {
    fxShaderOwned effect;
    ASSERT_TRUE(Assembles(effect, "uniform int x[3]; //ATTR=Steps,MIN=-2.7,MAX=9.9,4,5,6"));
    FxAttribute* steps = effect.Attribute("Steps");
    ASSERT_NE(steps, nullptr);
    ASSERT_EQ(steps->children.size(), 4u);
    const FxAttribute& size = *steps->children[0];
    EXPECT_TRUE(size.isArrayCount);
    EXPECT_EQ(size.ValueIn<int32_t>(&effect), 3);
    EXPECT_EQ(size.max.i, 3) << "the count keeps its own range";
    for (int k = 0; k < 3; ++k) {
        // Child 0 is the count, so element k sits at k + 1.
        const FxAttribute& e = *steps->children[size_t(k) + 1];
        EXPECT_EQ(e.type, Type::Int);
        EXPECT_EQ(e.ValueIn<int32_t>(&effect), 4 + k);
        EXPECT_EQ(e.min.i, -2);
        EXPECT_EQ(e.max.i, 9);
    }
}

TEST(ShaderAnnotations, AUniformNamedLikeAnAttributeOfTheOwnerFails) {
    fxShaderOwned effect;
    // The clash is on the uniform's own name and needs no ATTR=. The faulty lines are left
    // unregistered, while ok after them still is.
    EXPECT_FALSE(Assembles(effect, "uniform float FadeIn;\nuniform float Enabled;\nuniform float ok;"));
    EXPECT_NE(shShader::GetErrorText().find("ERROR: variable FadeIn already set in the fx attributes. use another name"),
              std::string::npos);
    EXPECT_NE(shShader::GetErrorText().find("ERROR: variable Enabled already set"), std::string::npos)
        << "every faulty declaration is reported";
    EXPECT_GE(effect.program.FindUniform("ok"), 0);
    EXPECT_LT(effect.program.FindUniform("FadeIn"), 0);

    // An ATTR= name that exists is no error: the uniform gets no attribute.
    fxShaderOwned named;
    ASSERT_TRUE(Assembles(named, "uniform float fFade; //ATTR=FadeIn,0.5"));
    // The existing attribute keeps its type and storage; the default 0.5 goes to the uniform's own
    // words.
    EXPECT_EQ(named.Attribute("FadeIn")->type, Type::Frames);
    EXPECT_EQ(named.Float("fFade"), 0.5f);
}

TEST(ShaderAnnotations, RegisteringBeyondTheEffectsBufferNamesItsCapacity) {
    fxShaderOwned effect;
    // 1100 vec4 need 4400 words against a capacity of 4096. The refused array takes no space, so
    // the small uniform after it still fits.
    EXPECT_FALSE(Assembles(effect, "uniform vec4 big[1100];\nuniform float small;"));
    EXPECT_NE(shShader::GetErrorText().find("ERROR: two many uniform variables with big (max 4096 dword cumulated)"),
              std::string::npos);
    EXPECT_GE(effect.program.FindUniform("small"), 0);
}

TEST(ShaderAnnotations, VariablesAndSeedsBindByComponent) {
    // Declared before the effect and so destroyed after it, which matters because the effect's
    // uniforms hold plain pointers to variables.
    FreshVariableLists lists;
    VariableItem* palette = VariableManager::Add(std::make_unique<VariableColor>("Palette", "fog|sky"));
    VariableItem* tuning = VariableManager::Add(std::make_unique<VariableFloat>("Tuning", "a|b"));
    // A colour element takes three floats: fog holds 0 to 2 and sky 3 to 5, so sky.g is 3 + 1 = 4.
    // The bound component below is this flat index, and 4 / 3 gives element 1 for the used mark.
    palette->values[4] = 0.25f; // sky.g
    tuning->values[1] = 3.5f;
    const uint32_t usedBefore = tuning->usedMask;

    fxShaderOwned effect;
    // The defaults 9, 8 and 7 differ from the values in the variables, so the checks can tell
    // which store was written. Defaults go to the value buffer even for a bound uniform.
    ASSERT_TRUE(Assembles(effect, "uniform float g; //VAR=Palette.sky.g,9\n"
                                 "uniform float b; //SEED=Tuning.b,8\n"
                                 "uniform float m; //VAR=Missing,7")) << shShader::GetErrorText();
    const ShaderUniform& g = Uniform(effect, "g");
    EXPECT_EQ(g.semantic, UniformSemantic_Variable);
    EXPECT_EQ(g.variable, static_cast<ShaderVariable*>(palette));
    EXPECT_EQ(g.variableComponent, 4);
    EXPECT_TRUE(palette->IsUsed(1)) << "binding marks the element used";
    EXPECT_EQ(palette->values[4], 0.25f) << "the default leaves the bound variable as it was";
    EXPECT_EQ(effect.Float("g"), 9.0f);

    const ShaderUniform& b = Uniform(effect, "b");
    // No seed was added here, so SEED= falls back to the variable list.
    EXPECT_EQ(b.variable, static_cast<ShaderVariable*>(tuning));
    EXPECT_EQ(b.variableComponent, 1);
    EXPECT_NE(tuning->usedMask, usedBefore);
    EXPECT_EQ(tuning->values[1], 3.5f);

    const ShaderUniform& m = Uniform(effect, "m");
    EXPECT_EQ(m.semantic, UniformSemantic_None) << "a name found nowhere keeps the value buffer";
    EXPECT_EQ(m.variable, nullptr);
    EXPECT_EQ(effect.Float("m"), 7.0f);

    // A rebuild without the annotation lets go of the variable.
    ASSERT_TRUE(Assembles(effect, "uniform float g;\nuniform float b;\nuniform float m;"));
    EXPECT_EQ(Uniform(effect, "g").variable, nullptr);
    EXPECT_EQ(Uniform(effect, "g").semantic, UniformSemantic_None);
}

TEST(ShaderAnnotations, ASeedsVariableIsFoundFirst) {
    FreshVariableLists lists;
    VariableItem* listed = VariableManager::Add(std::make_unique<VariableFloat>("Flavour", "x"));
    // Same name and element as the listed variable, so only the order of the lookup decides which
    // of the two is bound.
    auto seedVariable = std::make_unique<VariableFloat>("Flavour", "x");
    VariableItem* seeded = seedVariable.get();
    auto seed = std::make_unique<Seed>();
    seed->variable = seeded;
    SeedManager::Add(std::move(seed));
    fxShaderOwned effect;
    ASSERT_TRUE(Assembles(effect, "uniform float f; //SEED=Flavour"));
    EXPECT_EQ(Uniform(effect, "f").variable, static_cast<ShaderVariable*>(seeded));
    EXPECT_NE(Uniform(effect, "f").variable, static_cast<ShaderVariable*>(listed));
    // The seed holds a plain pointer to seedVariable, which this function frees on return, so the
    // seed list is emptied first.
    SeedManager::Clear();
}

TEST(ShaderAnnotations, WritingAUniformGoesBackIntoAnUnusedVariableElement) {
    FreshVariableLists lists;
    auto colours = std::make_unique<VariableColor>("C", "a|b");
    // Moving the unique_ptr hands over ownership without moving the object, so this reference
    // still names the variable after Add.
    VariableItem& c = *colours;
    VariableManager::Add(std::move(colours));
    const float rgb[2] = {0.5f, 0.25f};
    // An unused element takes one whole triple, missing values 0.
    c.values[3] = c.values[4] = c.values[5] = 9.0f;
    // Component 4 lies in element 1, and the write starts at the beginning of that triple: 0.5
    // goes to index 3, 0.25 to index 4, and the missing third value sets index 5 to 0. The 9s
    // stored above make an untouched word visible.
    EXPECT_TRUE(c.WriteShaderValues(4, rgb, 2));
    EXPECT_EQ(c.values[3], 0.5f);
    EXPECT_EQ(c.values[4], 0.25f);
    EXPECT_EQ(c.values[5], 0.0f);
    EXPECT_TRUE(c.IsUsed(1));
    EXPECT_FALSE(c.WriteShaderValues(3, rgb, 2)) << "now used";

    VariableFloat floats("F", "a|b|c");
    floats.lockFlags = 2;
    EXPECT_FALSE(floats.WriteShaderValues(0, rgb, 2)) << "locked against programs";
    floats.lockFlags = 0;
    // Index 2 is the last of three floats, so of the two values offered only the first is stored.
    // A start outside 0..2 is refused below.
    EXPECT_TRUE(floats.WriteShaderValues(2, rgb, 2));
    EXPECT_EQ(floats.values[2], 0.5f) << "only the values within the variable";
    EXPECT_FALSE(floats.WriteShaderValues(3, rgb, 1));
    EXPECT_FALSE(floats.WriteShaderValues(-1, rgb, 1));
}

// EXTERN: the uniform's attribute gets a sequence driver that exposes it on
// the enclosing fxSequence with the uniform's default; a driver of the outer
// effect then moves the uniform.
TEST(ShaderAnnotations, ExternUniformsAreDrivenFromTheEnclosingSequence) {
    Sequence root(1);
    auto made = std::make_unique<fxSequence>(fxSequence::DeclareAttributes());
    fxSequence& outer = *made;
    root.AddEffect(std::move(made));
    auto inner = std::make_unique<fxShaderOwned>();
    fxShaderOwned& effect = *inner;
    effect.Name = "Glow";
    // The effect must have its name and its place in the sequence before assembly: the drivers are
    // made while the stage is assembled, and the exposed names are built as effect name, slash,
    // attribute name.
    outer.nested.AddEffect(std::move(inner));

    ASSERT_TRUE(Assembles(effect, "uniform float fGain; //ATTR=Gain,EXTERN,MIN=0,MAX=4,0.75\n"
                                 "uniform vec2 v; //ATTR=Pair,EXTERN,1,2"))
        << shShader::GetErrorText();
    ASSERT_EQ(effect.drivers.size(), 3u) << "one for Gain, one for each float of Pair";
    // Gain is declared first, so its driver comes first in the list.
    auto* driver = dynamic_cast<SequenceDriver*>(effect.drivers[0].get());
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->attribute, effect.Attribute("Gain"));
    EXPECT_EQ(driver->_fExposedValue, 0.75f) << "exposed with the default, not 0";

    FxAttribute* exposed = outer.classInfo->FindAttribute("Glow/Gain");
    ASSERT_NE(exposed, nullptr);
    EXPECT_EQ(exposed->ValueIn<float>(&outer), 0.75f);
    EXPECT_EQ(exposed->max.f, 4.0f);
    // A vector is exposed one float at a time, with the component appended to the name.
    ASSERT_NE(outer.classInfo->FindAttribute("Glow/Pair.y"), nullptr);
    EXPECT_EQ(outer.classInfo->FindAttribute("Glow/Pair.y")->ValueIn<float>(&outer), 2.0f);

    // The outer timeline moves the exposed value; the inner drivers carry it into the buffer.
    outer.AddDriver(std::make_unique<ConstantDriver>(&outer, exposed, 3.0f));
    // The outer effect must run first: it sets the exposed value to 3, which the inner
    // SequenceDriver then copies into the uniform. In the reverse order fGain would still hold
    // 0.75 after this pass.
    outer.ApplyDrivers();
    effect.ApplyDrivers();
    EXPECT_EQ(effect.Float("fGain"), 3.0f);
    // Nothing drives Pair.y on the outer effect, so it passes its default 2 through unchanged.
    EXPECT_EQ(effect.Float("v", 1), 2.0f);

    // A rebuild adds no second driver.
    ASSERT_TRUE(effect.program.AssembleStage(SHADER_ID_Fragment));
    EXPECT_EQ(effect.drivers.size(), 3u);
}

// Uniform records change semantics without moving: a later registration (a
// rebuilt text, a variable table's "ktype") keeps the size of the first.
TEST(ShaderAnnotations, ARecordKeepsItsWordsWhenItsSemanticChanges) {
    fxShaderOwned effect;
    // TIME reserves no words, so n may start where t would. Once t loses TIME, a default of 2
    // written at its slot could overwrite the 1.5 in n, which is why the size of the first
    // registration must hold.
    ASSERT_TRUE(Assembles(effect, "uniform float t; //TIME\nuniform float n; //1.5"));
    EXPECT_EQ(Uniform(effect, "t").size, 0);
    ASSERT_TRUE(Assembles(effect, "uniform float t; //ATTR=T,2\nuniform float n;"));
    EXPECT_EQ(Uniform(effect, "t").semantic, UniformSemantic_None);
    EXPECT_EQ(Uniform(effect, "t").size, 0);
    EXPECT_EQ(effect.Attribute("T"), nullptr) << "an existing uniform gets no attribute";
    EXPECT_EQ(effect.Float("n"), 1.5f) << "nothing written into the next uniform's words";
    // The call succeeds although t has no words; the next check shows that nothing spilled into n.
    EXPECT_TRUE(effect.program.SetUniformByIndex(effect.program.FindUniform("t"), &effect, 4));
    EXPECT_EQ(effect.Float("n"), 1.5f);
}

TEST(ShaderAnnotations, VariableTablesDeclareOnlyAttributesThatFit) {
    std::string errors;
    ShaderUniformTable table(errors);
    fxShaderOwned effect;
    // The table borrows the effect's buffer with a capacity of only 64 words. Buffer and owner are
    // both set before the JSON is read, because attributes are declared on the owner at offsets
    // into this buffer.
    table.SetValueBuffer(effect.values.data(),
                         static_cast<int>(FieldOffset(static_cast<fxBase*>(&effect), effect.values.data())), 64);
    table.SetOwner(&effect.owner);
    std::string buffer;
    ShaderAssembler assembler(table, buffer, errors, false);
    // The log is shared, so it is emptied to let the search below match only messages from this
    // table.
    Log::Get().Clear();
    const FxAttribute* shared = fxBase::GetClassInfo()->FindAttribute("Viewport/ScaleIn");
    const float sharedMax = shared->max.f;
    // A bad entry is skipped by itself and the reading goes on: h and i have values of the wrong
    // JSON type, g asks for far more than 64 words, and k after them still takes effect. Entry k
    // names AsText again, so its range goes to the attribute that a declared.
    assembler.ReadFinalVariables(
        R"([{"name":"a","btype":2,"attrname":"AsText","attrtype":4},
            {"name":"b","btype":2,"attrname":"AsTexture","attrtype":24},
            {"name":"c","btype":10,"attrname":"Matrix"},
            {"name":"d","btype":2,"ktype":13,"attrname":"Timed"},
            {"name":"e","btype":4,"attrname":"Wide","attrtype":18},
            {"name":"f","btype":2,"ktype":18,"varname":"NoSuchVariable"},
            {"name":"g","btype":2,"icount":2000000000},
            {"name":"h","btype":2,"attrname":7},
            {"name":"i","btype":2,"attrtype":"x"},
            {"name":"j","btype":2,"attrname":"Viewport/ScaleIn","attrfmin":0,"attrfmax":5},
            {"name":"k","btype":2,"attrname":"AsText","attrfmin":1,"attrfmax":2}])",
        "table.fs.json");
    EXPECT_EQ(effect.Attribute("AsText")->type, Type::Float) << "a string over raw words becomes the value's own type";
    EXPECT_EQ(effect.Attribute("AsTexture")->type, Type::Float);
    EXPECT_EQ(effect.Attribute("Matrix"), nullptr);
    EXPECT_EQ(effect.Attribute("Timed"), nullptr);
    EXPECT_EQ(effect.Attribute("Wide")->type, Type::Vec4) << "four words reserved: a Vec4 fits";
    // Unlike VAR= in an annotation, which falls back to no semantic, a table entry keeps the
    // Variable semantic when its name is not found, and the pointer stays null.
    EXPECT_EQ(table.GetUniforms()[size_t(table.Find("f"))].semantic, UniformSemantic_Variable);
    EXPECT_EQ(table.GetUniforms()[size_t(table.Find("f"))].variable, nullptr);
    EXPECT_LT(table.Find("g"), 0);
    EXPECT_NE(errors.find("two many uniform variables with g (max 64"), std::string::npos);
    EXPECT_LT(table.Find("h"), 0);
    EXPECT_LT(table.Find("i"), 0);
    // Entries are counted from 0, so variable 7 is h.
    EXPECT_NE(Log::Get().GetText().find("variable 7 skipped"), std::string::npos) << Log::Get().GetText();
    // A range reaches a node of the effect's own records, never one every effect shares.
    EXPECT_EQ(shared->max.f, sharedMax);
    EXPECT_EQ(effect.Attribute("AsText")->max.f, 2.0f);
}

TEST(ShaderAnnotations, WithoutAnOwnerNothingIsDeclared) {
    // Supplies a value buffer but no effect. ATTR= and EXTERN are then ignored without failing the
    // assembly, and the default still reaches the buffer.
    ValueBufferOwner owner;
    shShader shader;
    owner.Attach(shader);
    shader.SetStageSource(SHADER_ID_Fragment, "SHADER_HEADER\nuniform float f; //ATTR=F,EXTERN,2\nvoid main(){}",
                          "plain.fs");
    ASSERT_TRUE(shader.AssembleStage(SHADER_ID_Fragment));
    const ShaderUniform& f = shader.GetUniforms()[size_t(shader.FindUniform("f"))];
    EXPECT_EQ(f.attributeName, "");
    EXPECT_EQ(owner.words[size_t(f.valueSlot)], Bits(2.0f));
    // Returns false because there is no effect to hold the attribute.
    EXPECT_FALSE(shader.CreateUniformAttributes(shader.FindUniform("f"), -1, "F", 0, 1));
    EXPECT_EQ(shader.GetUniforms()[size_t(shader.FindUniform("f"))].attributeName, "F") << "recorded all the same";
}
