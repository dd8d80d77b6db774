#pragma once
// The uniform records of a shShader: what a uniform is, where its value comes
// from at upload time, and where it lives in the owner's value buffer.
//
//   int i = shader.RegisterUniform("fSpeed", UniformType_Float, UniformSemantic_None, 0, 1, nullptr);
//   shader.SetUniformByIndex(i, &speed, 1); // words into the value buffer, uploaded at Begin
//
// Values are 32-bit words in a buffer owned by the shader's owner; a uniform
// reserves `size` words at `valueSlot` (arrays keep their element count in the
// word at `countSlot`, directly before the values).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class ShaderVariable;

enum UniformType : int {
    UniformType_Bool = 0,
    UniformType_Int = 1,
    UniformType_Float = 2,
    UniformType_Vec2 = 3,
    UniformType_Vec3 = 4,
    UniformType_Vec4 = 5,
    UniformType_Sampler1D = 6,
    UniformType_Sampler2D = 7,
    UniformType_Sampler3D = 8,
    UniformType_SamplerCube = 9,
    UniformType_Mat4 = 10,
    UniformType_IntArray = 11,
    UniformType_FloatArray = 12,
    UniformType_Vec2Array = 13,
    UniformType_Vec3Array = 14,
    UniformType_Vec4Array = 15,
    UniformType_Count = 16,
};

// Where a uniform's value comes from when it is uploaded. The codes are also
// the "ktype" values of a pre-assembled shader's variable table.
enum UniformSemantic : int {
    UniformSemantic_None = 0, // the uniform's words in the value buffer
    UniformSemantic_CamMV = 1,
    UniformSemantic_CamMVP = 2,
    UniformSemantic_CamModel = 3,
    UniformSemantic_CamView = 4,
    UniformSemantic_CamProj = 5,
    UniformSemantic_CamMVInv = 6,
    UniformSemantic_CamMVPInv = 7,
    UniformSemantic_CamModelInv = 8,
    UniformSemantic_CamProjInv = 9,
    UniformSemantic_CamViewInv = 10,
    UniformSemantic_Resolution = 11,
    UniformSemantic_Zero = 12, // Shadertoy's iMouse
    UniformSemantic_Time = 13,
    UniformSemantic_Fade = 14,
    UniformSemantic_DeltaTime = 15,
    UniformSemantic_FrameRate = 16,
    UniformSemantic_Frame = 17,
    UniformSemantic_Variable = 18,
    UniformSemantic_Color = 19,
    UniformSemantic_ColorScaled = 20,
    UniformSemantic_Texture0 = 21, // ..45: texture unit = code - 21
    UniformSemantic_TextureLod0 = 47,
    UniformSemantic_TextureUv0 = 73,
    UniformSemantic_TextureMat0 = 99,
    UniformSemantic_Last = 123,
};
constexpr int kShaderTextureUnits = 25; // TEXTURE0..TEXTURE24

enum UniformFlags_ : uint32_t {
    UniformFlags_Const = 1,       // compiled in as a constant line (CONST, DEFINE)
    UniformFlags_Extern = 2,      // driven from the enclosing sequence
    UniformFlags_ViewportOut = 4, // read back after drawing as the output rectangle
};

struct ShaderUniform {
    std::string name;
    int type = UniformType_Float;             // UniformType
    int semantic = UniformSemantic_None;      // UniformSemantic
    uint32_t flags = 0;                       // UniformFlags_
    int arrayCount = 1;
    std::string variableName;                 // SEED=/VAR= name as written
    std::string attributeName;
    int attributeType = -1;                   // -1: follows from the value type
    float rangeMin = -1e10f;                  // -1e10 .. 1e10 = no range
    float rangeMax = 1e10f;
    int location = -1;
    int countSlot = 0;                        // word indexes into the value buffer
    int valueSlot = 0;
    int size = 0;                             // words reserved
    int constLineIndex = 0;                   // 1-based into the constant lines; 0 = not a constant
    uint8_t constStages = 0;                  // bit s: the last parse of stage s declared it a constant
    ShaderVariable* variable = nullptr;       // bound by VAR=/SEED= (semantic 18); not owned
    int32_t variableComponent = -1;           // the bound component's index in the variable
};

// A compile-time constant put into every stage's header.
struct ShaderConstLine {
    enum Kind : uint8_t { Kind_Bool = 0, Kind_Int = 1, Kind_Float = 2, Kind_Unset = 0xff };
    uint8_t kind = Kind_Unset;
    std::string name;
    std::string text;     // "const int N = 3;\n"
    uint32_t value = 0;   // the bool, int or float bits last written
};

bool IsUniformArrayType(int type);
// The element type of an array type; others unchanged.
int UniformElementType(int type);
// Words a uniform reserves in the value buffer (0 for semantics that do not
// read it). Counts are clamped to 1 or more; the result is 64-bit so that a
// huge count read from a file cannot overflow before the capacity check.
int64_t UniformStorageWords(int type, int arrayCount, int semantic);
// The array type of a scalar or vector type (int, float, vec2..vec4); others unchanged.
int UniformArrayType(int type);

// One declaration line of an engine-form stage and the annotation in the
// line comment behind it, after cleaning removed the comment's blanks:
//
//   uniform float fSpeed; //ATTR=Speed,MIN=0,MAX=10,0.5
//
// Comment words are cut at runs of ",", "(", ")", ";". A word that does not
// start with A..Z is a default value (the first 16 count: ints for bool and
// int uniforms, floats for the others); other words are keywords of the
// declared type (TIME, COLORS, TEXTURE3, CAMMVP, CONST, ...), else ATTR=,
// MIN=, MAX=, SEED=, VAR= or EXTERN; anything else is ignored. The last
// keyword setting a semantic wins. Texture numbers take the one or two
// characters after the prefix and are clamped to 0..24.
struct UniformAnnotation {
    static constexpr int kMaxDefaults = 16;

    std::string name;
    int type = UniformType_Float;        // the declared type (not yet the array type)
    int arrayCount = 1;                  // 1 or more
    int semantic = UniformSemantic_None;
    uint32_t flags = 0;
    int attributeType = -1;              // FxAttributeType code set by COLOR / COLORS; -1 none
    std::string attributeName;           // ATTR=
    float rangeMin = -1e10f;             // MIN=
    float rangeMax = 1e10f;              // MAX=
    std::string variableName;            // SEED= / VAR=
    int defaultCount = 0;
    std::array<uint32_t, kMaxDefaults> defaults{}; // words: int bits for bool and int, float bits otherwise
};

// Reads one line (without its newline). False when the code part is not a
// uniform declaration of a known type.
bool ParseUniformAnnotation(std::string_view line, UniformAnnotation& out);
// The number after a TEXTURE, TEXTURELOD, TEXTUREUV or TEXTUREMAT prefix:
// one or two characters, each its code minus that of "0", remainder by 10,
// the first of two counting tens, clamped to 0..24; -1 without a character.
int ReadTextureUnitSuffix(std::string_view suffix);
// The FxAttributeType code a uniform's attribute takes from its value type
// (array types: their element's); -1 for samplers.
int DefaultAttributeType(int type);
