// The shader effects without GL: the class records, the blend table, the
// sub-viewport and output-rectangle arithmetic, the file records and a build
// with no fragment file (which calls no GL).
#include "nimbar/effects/shader/fxShader.h"
#include "nimbar/effects/shader/fxShader2d.h"

#include "effects/EffectClassChecks.h"
#include "nimbar/core/Log.h"
#include "nimbar/effects/shader/BlendMode.h"
#include "nimbar/render/shader/shShader.h"
#include "nimbar/variables/VariableTexture3d.h"
#include "support/CountOf.h"
#include "support/VariableTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace effect_checks;
using Type = FxAttributeType;

// The expected rows are listed in declaration order, so an attribute moved within the class needs
// its row moved as well. The texture slots in the middle are generated from the slot count.
TEST(fxShader, DeclaresItsAttributesInOrderWithDefaultsRangesAndItems) {
    std::vector<AttributeRow> rows = {
        {"BlendMode", Type::Enum, 0, 0, 0, "Copy|Alpha*Copy|Add|Max|Alpha*Add|Sub|Alpha*Sub"},
        {"DepthBuffer", Type::Bool, 0},
        {"TimeMode", Type::Enum, 0, 0, 0, "Fx|Sequence|Demo|System"},
        {"Viewport", Type::Vec4, 0, 0, 1},
        {"Compile", Type::Button},
        {"Shaders/AutoCompilation", Type::Bool, 1},
        {"Shaders/Vertex", Type::File},
        {"Shaders/Geometry", Type::File},
        {"Shaders/Fragment", Type::File},
    };
    // Names are all built before a row takes its c_str(). Adding names while rows are filled could
    // move the strings and leave earlier pointers dangling.
    std::vector<std::string> slotNames;
    for (int i = 0; i < fxShader::kTextureSlots; ++i) slotNames.push_back("Textures/Tex" + std::to_string(i));
    for (const std::string& name : slotNames) rows.push_back({name.c_str(), Type::Texture});
    rows.insert(rows.end(), {{"PostProcess/GlowAlpha", Type::Float, 0, 0, 1},
                             {"PostProcess/BlurDepth", Type::Float, 0, 0, 1},
                             {"Debug/DrawColor", Type::Bool},
                             {"Debug/DrawAlpha", Type::Bool},
                             {"Debug/DrawDepth", Type::Bool},
                             {"Debug/DrawGlow", Type::Bool},
                             {"Debug/DrawBlur", Type::Bool}});
    const FxClassInfo& info = *fxShader::DeclareAttributes();
    ExpectOwnAttributes(info, rows);

    EXPECT_EQ(info.className, "fxShader");
    EXPECT_EQ(info.group, "_HIDDEN_");
    EXPECT_EQ(info.editorColor, 0xff57494au);
    EXPECT_EQ(info.FindAttribute("Compile")->tooltip, "Compil shader");
    // Asked without an effect, the component w answers 0, although a newly made effect has 1 there
    // (see the next test). The declared default and the member's starting value are separate.
    EXPECT_EQ(info.FindAttribute("Viewport.w")->GetValueAsFloat(nullptr), 0.0f);
    struct File {
        const char* name;
        const char* filter;
    };
    for (const File& f : {File{"Shaders/Vertex", ".vs"}, File{"Shaders/Geometry", ".gs"},
                          File{"Shaders/Fragment", ".fs|.glsl"}}) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(info.FindAttribute(f.name)->fileFilter, f.filter);
        EXPECT_EQ(info.FindAttribute(f.name)->defaultFolder, "shader/");
    }
    EXPECT_EQ(info.FindAttribute("Textures/Tex24")->fileFilter, ".png|.jpg|.hdr");
    EXPECT_EQ(info.FindAttribute("Textures/Tex24.TexFile")->fileFilter, ".png|.jpg|.hdr");
}

// The JSON has no "Properties", so the values checked are those an effect has when nothing is
// loaded into it.
TEST(fxShader, DefaultsOfASampleAreThoseOfTheTable) {
    std::unique_ptr<fxBase> made = MakeEffect(R"({"Class": "fxShader2d"})");
    auto& fx = dynamic_cast<fxShader&>(*made);
    EXPECT_EQ(fx.viewport, glm::vec4(0, 0, 1, 1));
    EXPECT_TRUE(fx.autoCompilation);
    EXPECT_EQ(fx.vertexFile.stage, SHADER_ID_Vertex);
    EXPECT_EQ(fx.geometryFile.stage, SHADER_ID_Geometry);
    EXPECT_EQ(fx.fragmentFile.stage, SHADER_ID_Fragment);
    EXPECT_EQ(fx.compileAction, &fxShader::OnCompileButton);
}

TEST(fxShader, RowsSixteenToEighteenMakeShaderEffects) {
    const FxRegistry& registry = FxRegistry::GetInstance();
    struct Row {
        int index;
        const char* name;
        const char* parent;
        const char* group;
        uint32_t color;
        bool perInstance;
    };
    // The class index is part of the expectation, so a class registered before these three would
    // shift them and fail here.
    for (const Row& r : {Row{16, "fxShader", "fxBase", "_HIDDEN_", 0xff57494a, false},
                         Row{17, "fxShader2d", "fxShader", "2d", 0xff30aaf7, true},
                         Row{18, "fxShader3d", "fxShader", "3d", 0xff30aaf7, true}}) {
        SCOPED_TRACE(r.name);
        FxClassInfo* info = registry.FindClass(r.name);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->classIndex, r.index);
        EXPECT_EQ(info->parent->className, r.parent);
        EXPECT_EQ(info->group, r.group);
        EXPECT_EQ(info->editorColor, r.color);
        EXPECT_EQ(info->perInstanceAttributes, r.perInstance);
        // Comparing two booleans checks both directions: row 17 must have no attributes of its
        // own, and rows 16 and 18 must have some.
        EXPECT_TRUE(info->attributes.empty() == (r.index == 17)) << "the 2D effect declares nothing of its own";
    }
    // A class name "fxShader" is read as the 2D effect.
    std::unique_ptr<fxBase> named = MakeEffect(R"({"Class": "fxShader", "Properties": {"BlendMode": 2}})");
    ASSERT_NE(named, nullptr);
    ASSERT_NE(dynamic_cast<fxShader2d*>(named.get()), nullptr);
    // The property is read as well, so the change of class does not lose the values stored under
    // the old name.
    EXPECT_EQ(dynamic_cast<fxShader2d&>(*named).blendMode, 2);
    // A plain shader effect, made by the base's own factory, has no program to build.
    std::unique_ptr<fxBase> plain = fxShader::CreateInstance(fxShader::DeclareAttributes());
    EXPECT_EQ(dynamic_cast<fxShader&>(*plain).GetShaderProgram(), nullptr);
    EXPECT_FALSE(dynamic_cast<fxShader&>(*plain).CompileShaders(true)) << "no program: nothing built";
}

// The values are chosen away from the defaults where these are known, such as BlendMode 5 against
// 0 and AutoCompilation false against true. A key lost on the way would otherwise be hidden by its
// default.
TEST(fxShader, EveryShaderKeyOfThe3dEffectLoadsAndSavesTheSame) {
    std::string properties = R"("BlendMode": 5, "DepthBuffer": true, "TimeMode": 3, "Viewport.x": 0.25,
        "Viewport.y": 0.5, "Viewport.z": 0.5, "Viewport.w": 0.25, "Shaders/AutoCompilation": false,
        "Shaders/Vertex": "shader/a.vs", "Shaders/Geometry": "shader/a.gs", "Shaders/Fragment": "shader/a.fs",
        "PostProcess/GlowAlpha": 0.5, "PostProcess/BlurDepth": 0.25, "Debug/DrawColor": true,
        "Debug/DrawAlpha": true, "Debug/DrawDepth": true, "Debug/DrawGlow": true, "Debug/DrawBlur": true)";
    for (int i = 0; i < fxShader::kTextureSlots; ++i) {
        // The opening quote is left unclosed on purpose, and each key closes it after its suffix.
        // For i = 3 the first key reads "Textures/Tex3.TexFile" with the value "img/t3.png". File
        // and reference carry the slot number, so they differ from slot to slot.
        const std::string slot = "\"Textures/Tex" + std::to_string(i);
        properties += ", " + slot + ".TexFile\": \"img/t" + std::to_string(i) + ".png\", " + slot +
                      ".TexRef\": \"Ref" + std::to_string(i) + "\", " + slot + ".TexFilter\": 3, " + slot +
                      ".TexWrapU\": 1, " + slot + ".TexWrapV\": 0, " + slot + ".Uv.x\": 0.5, " + slot +
                      ".Mat.w\": 2";
    }
    ExpectSaveLoadSaveFixpoint(R"({"Class": "fxShader3d", "Properties": {)" + properties + "}}");
}

// Modes 0 to 6 follow the items of the "BlendMode" attribute, from Copy to Alpha*Sub. For the
// subtracting modes 5 and 6, GL_FUNC_REVERSE_SUBTRACT takes the source from the destination, so
// the drawn picture darkens what is there.
TEST(fxShader, BlendModesOutsideTheTableBlendAsCopy) {
    struct Case {
        int32_t mode;
        bool blend;
        GLenum equation, source, destination;
    };
    // The values -1 and 7 lie just outside the table, and the two integer limits catch a range
    // check that overflows. Each must give the same row as mode 0, with blending off.
    for (const Case& c : std::initializer_list<Case>{
             {-1, false, GL_FUNC_ADD, GL_ONE, GL_ONE},
             {0, false, GL_FUNC_ADD, GL_ONE, GL_ONE},
             {1, true, GL_FUNC_ADD, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
             {2, true, GL_FUNC_ADD, GL_ONE, GL_ONE},
             {3, true, GL_MAX, GL_ONE, GL_ONE},
             {4, true, GL_FUNC_ADD, GL_SRC_ALPHA, GL_ONE},
             {5, true, GL_FUNC_REVERSE_SUBTRACT, GL_ONE, GL_ONE},
             {6, true, GL_FUNC_REVERSE_SUBTRACT, GL_SRC_ALPHA, GL_ONE},
             {7, false, GL_FUNC_ADD, GL_ONE, GL_ONE},
             {INT_MIN, false, GL_FUNC_ADD, GL_ONE, GL_ONE},
             {INT_MAX, false, GL_FUNC_ADD, GL_ONE, GL_ONE}}) {
        SCOPED_TRACE(c.mode);
        const BlendModeRow& row = GetBlendModeRow(c.mode);
        EXPECT_EQ(row.blend, c.blend);
        EXPECT_EQ(row.equation, c.equation);
        EXPECT_EQ(row.source, c.source);
        EXPECT_EQ(row.destination, c.destination);
    }
    // The stored value stays what it was given.
    std::unique_ptr<fxBase> made = MakeEffect(R"({"Class": "fxShader2d", "Properties": {"BlendMode": -2147483648}})");
    EXPECT_EQ(dynamic_cast<fxShader&>(*made).blendMode, INT_MIN);
}

// The fractions are x, y, width and height of the current viewport. The corner is clamped to 0 up
// to size - 1 and the size to 1 up to what remains, so at least one pixel is left. Clamping has to
// come before the conversion to int, because converting NaN, infinity or 1e30 to int is undefined
// in C++.
TEST(fxShader, SubViewportIsClampedInFloatWithNaNAtTheLowEnd) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const PixelRect full{0, 0, 1920, 1080};
    struct Case {
        const char* what;
        glm::vec4 fractions;
        PixelRect current;
        bool applies;
        PixelRect want;
    };
    // A negative size is a fraction of the other side: width -0.5 of 1920 x 1080 gives 0.5 * 1080
    // = 540. For the same reason -inf turns into a size of +inf and is clamped to the full side,
    // while a corner of -inf becomes 0. In the offset case x is 100 + 0.5 * 200 = 200 and y is 50
    // + 0.5 * 100 = 100. An empty result stands for the whole viewport, where nothing has to
    // change, and for a viewport without pixels, where the clamp would have no valid range.
    for (const Case& c : std::initializer_list<Case>{
             {"whole", {0, 0, 1, 1}, full, false, {}},
             {"quarter", {0.5f, 0.5f, 0.5f, 0.5f}, full, true, {960, 540, 960, 540}},
             {"width from height", {0, 0, -0.5f, 1}, full, true, {0, 0, 540, 1080}},
             {"height from width", {0, 0, 0.25f, -0.25f}, full, true, {0, 0, 480, 480}},
             {"offset viewport", {0.5f, 0.5f, 0.5f, 0.5f}, {100, 50, 200, 100}, true, {200, 100, 100, 50}},
             {"beyond the viewport", {2, 1.5f, 1, 1}, full, true, {1919, 1079, 1, 1}},
             {"size 0", {0.25f, 0.25f, 0, 0}, full, true, {480, 270, 1, 1}},
             {"negative corner", {-1, -0.5f, 0.5f, 0.5f}, full, true, {0, 0, 960, 540}},
             {"larger than what remains", {0.75f, 0, 1, 1}, full, true, {1440, 0, 480, 1080}},
             {"NaN corner", {nan, nan, 0.5f, 0.5f}, full, true, {0, 0, 960, 540}},
             {"NaN size", {0.5f, 0.5f, nan, nan}, full, true, {960, 540, 1, 1}},
             {"NaN negative-size side", {0, 0, -0.5f, nan}, full, true, {0, 0, 540, 1}},
             {"+inf", {inf, 0, inf, inf}, full, true, {1919, 0, 1, 1080}},
             {"-inf", {-inf, -inf, -inf, -inf}, full, true, {0, 0, 1920, 1080}},
             {"1e30", {1e30f, 1e30f, 1e30f, 1e30f}, full, true, {1919, 1079, 1, 1}},
             {"-1e30 sizes", {0, 0, -1e30f, -1e30f}, full, true, {0, 0, 1920, 1080}},
             {"viewport of no pixels", {0.5f, 0.5f, 0.5f, 0.5f}, {0, 0, 0, 1080}, false, {}}}) {
        SCOPED_TRACE(c.what);
        const std::optional<PixelRect> got = ComputeSubViewport(c.fractions, c.current);
        ASSERT_EQ(got.has_value(), c.applies);
        // An empty result was the expected one here, so there is no rectangle to compare.
        if (!got) continue;
        EXPECT_EQ(got->x, c.want.x);
        EXPECT_EQ(got->y, c.want.y);
        EXPECT_EQ(got->width, c.want.width);
        EXPECT_EQ(got->height, c.want.height);
    }
}

// The vector holds the left, top, right and bottom edges as fractions of the drawn viewport, and
// the result is in fractions of the whole picture. The drawn rectangle counts y from the bottom
// and the result from the top, so y has to be flipped.
TEST(fxShader, ViewportOutPlacesItsRectangleInTheDrawnViewport) {
    const glm::vec2 picture(200.0f, 100.0f);
    const PixelRect lowerRight{100, 0, 100, 50}; // x from the left, y from the bottom
    struct Case {
        const char* what;
        PixelRect drawn;
        glm::vec4 u;
        ViewportRect want; // y from the top
    };
    // The rectangle at lower right covers rows 0 to 50 from the bottom, so its top edge is (100 -
    // 0 - 50) / 100 = 0.5. Its upper-left quarter then ends at x = (100 + 0.5 * 100) / 200 = 0.75
    // and y = (50 + 0.5 * 50) / 100 = 0.75. Four ones would be an empty rectangle at the far
    // corner by this arithmetic, so they are a special case that means the whole picture.
    for (const Case& c : std::initializer_list<Case>{
             {"all ones: the whole picture", lowerRight, {1, 1, 1, 1}, {0, 0, 1, 1}},
             {"the drawn viewport", lowerRight, {0, 0, 1, 1}, {0.5f, 0.5f, 1, 1}},
             {"its upper-left quarter", lowerRight, {0, 0, 0.5f, 0.5f}, {0.5f, 0.5f, 0.75f, 0.75f}},
             {"whole drawn picture", {0, 0, 200, 100}, {0.25f, 0.5f, 0.75f, 1}, {0.25f, 0.5f, 0.75f, 1}}}) {
        SCOPED_TRACE(c.what);
        const ViewportRect got = ComputeViewportOut(c.drawn, picture, c.u);
        EXPECT_FLOAT_EQ(got.x0, c.want.x0);
        EXPECT_FLOAT_EQ(got.y0, c.want.y0);
        EXPECT_FLOAT_EQ(got.x1, c.want.x1);
        EXPECT_FLOAT_EQ(got.y1, c.want.y1);
    }
}

// The check compares the path with the last one built and stores it, so asking a second time
// answers false. The stored path starts as "#" and not as an empty string, so that a file without
// a path still counts as changed once and gets its first build.
TEST(fxShader, AFileCountsAsChangedOnceForEachNewPath) {
    ShaderFile file(SHADER_ID_Fragment);
    EXPECT_EQ(file.builtPath, "#");
    struct Step {
        const char* path;
        bool changed;
    };
    // The steps share one file object and depend on their order, as each starts from the path the
    // step before left behind.
    for (const Step& s : {Step{"", true}, Step{"", false}, Step{"shader/a.fs", true}, Step{"shader/a.fs", false},
                          Step{"shader/b.fs", true}, Step{"#", true}, Step{"#", false}}) {
        SCOPED_TRACE(s.path);
        file.path = s.path;
        EXPECT_EQ(file.CheckChanged(), s.changed);
        EXPECT_EQ(file.builtPath, s.path);
    }
}

TEST(fxShader, AnEmptyFragmentPathLogsOnceDrawsNothingAndStillResolvesTextures) {
    FreshVariableLists lists;
    // The variable has to exist before the effect is made, since the slot refers to it by name.
    // The manager takes ownership, and the raw pointer is kept only to compare with the link.
    VariableItem* noise = VariableManager::Add(std::make_unique<VariableTexture3d>("Noise_T"));
    // Cleared before the effect is made, because the first build already runs inside MakeEffect
    // and its message is the one counted below.
    Log::Get().Clear();
    std::unique_ptr<fxBase> made = MakeEffect(R"({"Class": "fxShader2d", "Properties": {"Name": "Sky",
        "Shaders/Fragment": "", "Shaders/Vertex": "", "Textures/Tex3.TexRef": "Noise_T"}})");
    auto& fx = dynamic_cast<fxShader2d&>(*made);
    EXPECT_EQ(fx.compileLog, "Empty shader\n");
    fx.SetState(1); // no path changed: no second build
    EXPECT_EQ(CountOf(Log::Get().GetText(), "[Shader] Sky empty!\n"), 1) << Log::Get().GetText();
    EXPECT_EQ(CountOf(Log::Get().GetText(), "[Shader] compile"), 0);
    // The link is set even though the build ended early, so resolving the textures must not depend
    // on a successful compile.
    EXPECT_EQ(fx.textures[3].GetVariableLink(), noise);
    EXPECT_EQ(fx.program.GetProgram(), 0u);
    fx.SetState(0);
}

TEST(fxShader, TextureSlotLabelsAreTheirSamplersNames) {
    std::unique_ptr<fxBase> made = MakeEffect(R"({"Class": "fxShader2d"})");
    auto& fx = dynamic_cast<fxShader2d&>(*made);
    // The sampler is registered by hand in place of a compile. Its semantic, Texture0 + 3, is what
    // ties it to slot 3, and a negative index would mean that it was not taken.
    const int sky = fx.program.RegisterUniform("skyMap", UniformType_SamplerCube, UniformSemantic_Texture0 + 3, 0,
                                               1, nullptr);
    ASSERT_GE(sky, 0);
    const FxClassInfo& info = *fx.classInfo;
    struct Case {
        const char* attribute;
        const char* label;
    };
    // Only the slot node itself takes the sampler's name. Slots without a sampler keep their own
    // name, and so does the part "Tex3.TexRef", although it belongs to the renamed slot.
    for (const Case& c : {Case{"Textures/Tex3", "skyMap"}, Case{"Textures/Tex4", "Tex4"},
                          Case{"Textures/Tex0", "Tex0"}, Case{"Textures/Tex3.TexRef", "Tex3.TexRef"},
                          Case{"BlendMode", "BlendMode"}}) {
        SCOPED_TRACE(c.attribute);
        const FxAttribute* node = info.FindAttribute(c.attribute);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(fx.GetAttributeLabel(*node), c.label);
    }
}
