// What a uniform's type and semantic say about its storage.
#include "nimbar/render/shader/ShaderUniform.h"

#include "nimbar/core/StringHelpers.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

namespace {

// Only these semantics take their value from the owner's buffer; with another one the uniform
// needs no words there.
bool ReadsValueBuffer(int semantic) {
    return semantic == UniformSemantic_None || semantic == UniformSemantic_Color ||
           semantic == UniformSemantic_ColorScaled;
}

} // namespace

bool IsUniformArrayType(int type) { return type >= UniformType_IntArray && type <= UniformType_Vec4Array; }

// Relies on the array types standing in the same order as Int to Vec4, so that one offset maps
// each array type to its element. Other types come back unchanged.
int UniformElementType(int type) {
    return IsUniformArrayType(type) ? type - UniformType_IntArray + UniformType_Int : type;
}

// Words to reserve in the value buffer, at least 4 for a uniform that reads it: a float[2] takes
// 4, a vec3[3] takes 9, a vec4[3] takes 12. A count below 1 is taken as 1. The 64-bit result keeps
// a huge array count from overflowing in the multiplication.
int64_t UniformStorageWords(int type, int arrayCount, int semantic) {
    if (!ReadsValueBuffer(semantic)) return 0;
    const int64_t n = std::max(arrayCount, 1);
    switch (UniformElementType(type)) {
    case UniformType_Bool: return 4;
    case UniformType_Int:
    case UniformType_Float: return std::max<int64_t>(n, 4);
    case UniformType_Vec2: return std::max<int64_t>(2 * n, 4);
    case UniformType_Vec3: return std::max<int64_t>(3 * n, 4);
    case UniformType_Vec4: return 4 * n;
    case UniformType_Mat4: return 16;
    default: return 4; // samplers
    }
}

// Reduces to the element first, so a type that is already an array maps to itself. Bool, mat4 and
// samplers have no array type here and are returned as they are.
int UniformArrayType(int type) {
    const int element = UniformElementType(type);
    return element >= UniformType_Int && element <= UniformType_Vec4 ? element - UniformType_Int + UniformType_IntArray
                                                                     : type;
}

// ---------------------------------------------------------------------------
// Annotation grammar

namespace {

constexpr int kLastTextureUnit = kShaderTextureUnits - 1;

struct DeclarationWord {
    std::string_view word;
    int type;
};
// The blank at the end of each word makes it match as a whole word, so a longer type name that
// merely begins the same is not taken for it.
constexpr DeclarationWord kDeclarationWords[] = {
    {"bool ", UniformType_Bool},           {"int ", UniformType_Int},
    {"float ", UniformType_Float},         {"vec2 ", UniformType_Vec2},
    {"vec3 ", UniformType_Vec3},           {"vec4 ", UniformType_Vec4},
    {"mat4 ", UniformType_Mat4},           {"sampler1D ", UniformType_Sampler1D},
    {"sampler2D ", UniformType_Sampler2D}, {"sampler3D ", UniformType_Sampler3D},
    {"samplerCube ", UniformType_SamplerCube},
};

// A keyword of one value type: an exact word, or a prefix followed by a
// texture number (semantic = code + number).
struct Keyword {
    std::string_view word;
    int semantic;       // -1: sets no semantic
    uint32_t flags;
    int attributeType;  // -1: leaves it
    // When set, a word without a suffix after the prefix does not match.
    bool numbered;
};
// CONST and DEFINE set the same flag. They stand only in the float table and the one for int and
// bool; on a vector or matrix they match nothing and are ignored.
constexpr Keyword kFloatKeywords[] = {
    {"TIME", UniformSemantic_Time, 0, -1, false},
    {"FADE", UniformSemantic_Fade, 0, -1, false},
    {"DELTATIME", UniformSemantic_DeltaTime, 0, -1, false},
    {"FRAMERATE", UniformSemantic_FrameRate, 0, -1, false},
    {"CONST", -1, UniformFlags_Const, -1, false},
    {"DEFINE", -1, UniformFlags_Const, -1, false},
};
constexpr Keyword kIntKeywords[] = {
    {"FRAME", UniformSemantic_Frame, 0, -1, false},
    {"CONST", -1, UniformFlags_Const, -1, false},
    {"DEFINE", -1, UniformFlags_Const, -1, false},
};
constexpr Keyword kVec2Keywords[] = {
    {"TEXTURELOD", UniformSemantic_TextureLod0, 0, -1, true},
};
// FxAttributeType codes of the colour keywords: ColorRGB 10, ColorRGBA 11, ColorScaled 12.
constexpr Keyword kVec3Keywords[] = {
    {"COLOR", UniformSemantic_Color, 0, 10, false},
    {"COLORS", UniformSemantic_ColorScaled, 0, 12, false},
    {"RESOLUTION", UniformSemantic_Resolution, 0, -1, false},
};
// VIEWPORTOUT only adds a flag, so it can stand beside a word that sets the semantic.
constexpr Keyword kVec4Keywords[] = {
    {"VIEWPORTOUT", -1, UniformFlags_ViewportOut, -1, false},
    {"COLOR", UniformSemantic_Color, 0, 11, false},
    {"COLORS", UniformSemantic_ColorScaled, 0, 12, false},
    {"RESOLUTION", UniformSemantic_Resolution, 0, -1, false},
    {"TEXTUREUV", UniformSemantic_TextureUv0, 0, -1, true},
    {"TEXTUREMAT", UniformSemantic_TextureMat0, 0, -1, true},
};
// CAMERA and CAMVIEWINV give the same semantic.
constexpr Keyword kMat4Keywords[] = {
    {"CAMERA", UniformSemantic_CamViewInv, 0, -1, false},
    {"CAMMV", UniformSemantic_CamMV, 0, -1, false},
    {"CAMMVP", UniformSemantic_CamMVP, 0, -1, false},
    {"CAMMODEL", UniformSemantic_CamModel, 0, -1, false},
    {"CAMVIEW", UniformSemantic_CamView, 0, -1, false},
    {"CAMPROJ", UniformSemantic_CamProj, 0, -1, false},
    {"CAMMVINV", UniformSemantic_CamMVInv, 0, -1, false},
    {"CAMMVPINV", UniformSemantic_CamMVPInv, 0, -1, false},
    {"CAMMODELINV", UniformSemantic_CamModelInv, 0, -1, false},
    {"CAMVIEWINV", UniformSemantic_CamViewInv, 0, -1, false},
    {"CAMPROJINV", UniformSemantic_CamProjInv, 0, -1, false},
};
constexpr Keyword kSamplerKeywords[] = {
    {"TEXTURE", UniformSemantic_Texture0, 0, -1, true},
};

// Takes the length from the array's type, so a keyword can be added to a table without a count to
// update.
template <size_t N>
std::pair<const Keyword*, size_t> Table(const Keyword (&table)[N]) {
    return {table, N};
}

// Expects the plain element type, as ParseDeclarationCode sets it; an array type falls to the
// default and gets no keywords.
std::pair<const Keyword*, size_t> KeywordsOf(int type) {
    switch (type) {
    case UniformType_Bool:
    case UniformType_Int: return Table(kIntKeywords);
    case UniformType_Float: return Table(kFloatKeywords);
    case UniformType_Vec2: return Table(kVec2Keywords);
    case UniformType_Vec3: return Table(kVec3Keywords);
    case UniformType_Vec4: return Table(kVec4Keywords);
    case UniformType_Mat4: return Table(kMat4Keywords);
    case UniformType_Sampler1D:
    case UniformType_Sampler2D:
    case UniformType_Sampler3D:
    case UniformType_SamplerCube: return Table(kSamplerKeywords);
    default: return {nullptr, 0};
    }
}

// The part after `prefix` when the word starts with it and goes on; else empty.
bool ValueAfter(std::string_view word, std::string_view prefix, std::string_view& value) {
    // A bare prefix such as "ATTR=" is no match, so it leaves the setting as it was.
    if (word.size() <= prefix.size() || !StartsWith(word, prefix)) return false;
    value = word.substr(prefix.size());
    return true;
}

// A decimal float as a C conversion reads its start ("1.5x" is 1.5, text
// without a number 0), whatever the process locale; beyond the float range +-inf.
float ReadLeadingFloat(std::string_view text) {
    // The sign is taken off by hand because from_chars does not accept a leading '+'.
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range && end != text.data()) {
        // Too large or too small for a double: the magnitude decides, not the value left alone.
        value = std::strtod(std::string(text.substr(0, static_cast<size_t>(end - text.data()))).c_str(), nullptr);
    } else if (error != std::errc()) {
        value = 0.0;
    }
    if (negative) value = -value;
    // Converting a double beyond the float range is undefined, so such values become infinities
    // explicitly: "1e39" fits a double but not a float.
    if (value > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
    if (value < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

// One default as the 32-bit word kept in the value buffer's form. For a bool "2" becomes 1, for an
// int "-1" becomes 0xFFFFFFFF, and for the float types "1.5" becomes the bit pattern 0x3FC00000.
uint32_t DefaultWord(int type, std::string_view word) {
    if (type == UniformType_Bool || type == UniformType_Int) {
        const int value = ParseLeadingInt(std::string(word).c_str());
        // A bool is stored as its attribute reads it: one byte, 0 or 1.
        return type == UniformType_Bool ? (value != 0 ? 1u : 0u) : static_cast<uint32_t>(value);
    }
    const float value = ReadLeadingFloat(word);
    uint32_t bits;
    // Copies the bits, not the value; a cast to uint32_t would turn 1.5 into 1.
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Tries the word against the keywords of `type` and applies the first match. A later word replaces
// the semantic and attribute type set by an earlier one, while flags add up.
bool MatchTypeKeyword(std::string_view word, int type, UniformAnnotation& out) {
    const auto [table, count] = KeywordsOf(type);
    for (size_t i = 0; i < count; ++i) {
        const Keyword& k = table[i];
        int number = 0;
        if (k.numbered) {
            if (!StartsWith(word, k.word)) continue;
            number = ReadTextureUnitSuffix(word.substr(k.word.size()));
            if (number < 0) continue;
        } else if (word != k.word) {
            continue;
        }
        // The numbered semantics are consecutive codes from unit 0 on, so the suffix is simply
        // added; for exact words the number is 0.
        if (k.semantic >= 0) out.semantic = k.semantic + number;
        if (k.attributeType >= 0) out.attributeType = k.attributeType;
        out.flags |= k.flags;
        return true;
    }
    return false;
}

// Handles the words open to all types, after the type's own keywords have been tried. A word that
// matches nothing here is dropped silently.
void MatchCommonWord(std::string_view word, UniformAnnotation& out) {
    std::string_view value;
    if (ValueAfter(word, "ATTR=", value)) {
        out.attributeName = value;
    } else if (ValueAfter(word, "MIN=", value)) {
        out.rangeMin = ReadLeadingFloat(value);
    } else if (ValueAfter(word, "MAX=", value)) {
        out.rangeMax = ReadLeadingFloat(value);
    } else if (ValueAfter(word, "SEED=", value) || ValueAfter(word, "VAR=", value)) {
        out.variableName = value;
    } else if (word == "EXTERN") {
        out.flags |= UniformFlags_Extern;
    }
}

// Splits the comment into words: one starting with A to Z is a keyword, any other a default value.
// "COLOR(1,0.5,0)" on a vec3 gives the keyword COLOR and the values 1, 0.5 and 0. Blanks do not
// separate, so the text should come as CleanShaderSource leaves it: " COLOR" would begin with a
// blank and count as a default.
void ParseAnnotationWords(std::string_view comment, UniformAnnotation& out) {
    constexpr std::string_view kSeparators = ",();\n";
    size_t at = 0;
    while (at < comment.size()) {
        // Skips a whole run of separators, so a word is never empty and word[0] below is valid.
        const size_t start = comment.find_first_not_of(kSeparators, at);
        if (start == std::string_view::npos) break;
        size_t end = comment.find_first_of(kSeparators, start);
        if (end == std::string_view::npos) end = comment.size();
        const std::string_view word = comment.substr(start, end - start);
        at = end;
        if (word[0] < 'A' || word[0] > 'Z') {
            // Defaults beyond the array's room are ignored.
            if (out.defaultCount < UniformAnnotation::kMaxDefaults)
                out.defaults[static_cast<size_t>(out.defaultCount++)] = DefaultWord(out.type, word);
        } else if (!MatchTypeKeyword(word, out.type, out)) {
            MatchCommonWord(word, out);
        }
    }
}

// Reads "uniform <type> <name>" from the very start of the code. "uniform vec4 uPos[8];" gives
// type Vec4, count 8 and name "uPos": the type stays that of the element, and only arrayCount
// tells of the array.
bool ParseDeclarationCode(std::string_view code, UniformAnnotation& out) {
    constexpr std::string_view kUniform = "uniform ";
    if (!StartsWith(code, kUniform)) return false;
    code.remove_prefix(kUniform.size());
    for (const DeclarationWord& d : kDeclarationWords) {
        if (!StartsWith(code, d.word)) continue;
        const std::string_view rest = code.substr(d.word.size());
        size_t nameEnd = rest.find_first_of("; ");
        if (nameEnd == std::string_view::npos) nameEnd = rest.size();
        const size_t bracket = rest.find('[');
        out.type = d.type;
        out.arrayCount = 1;
        // A bracket after the name's end does not belong to the name and is not read as an array
        // size.
        if (bracket != std::string_view::npos && bracket < nameEnd) {
            // A size below 1 becomes 1, so the count can be used as a factor.
            out.arrayCount = std::max(1, ParseLeadingInt(std::string(rest.substr(bracket + 1)).c_str()));
            nameEnd = bracket;
        }
        out.name = rest.substr(0, nameEnd);
        return !out.name.empty();
    }
    return false;
}

} // namespace

// Reads at most two characters: "7" gives 7, "12" gives 12 before the clamp, and a third character
// is ignored. Only an empty suffix gives -1, which callers take as no match.
int ReadTextureUnitSuffix(std::string_view suffix) {
    if (suffix.empty()) return -1;
    int number = (suffix[0] - '0') % 10;
    if (suffix.size() >= 2) number = number * 10 + (suffix[1] - '0') % 10;
    // A character below "0" gives a negative remainder: clamp both ends.
    return std::clamp(number, 0, kLastTextureUnit);
}

// Resets `out` first, so one object can serve line after line; after a false return its contents
// are not to be used. The declaration is parsed before the comment because its type selects the
// keyword table and the form of the defaults.
bool ParseUniformAnnotation(std::string_view line, UniformAnnotation& out) {
    out = UniformAnnotation{};
    const size_t comment = line.find("//");
    if (!ParseDeclarationCode(line.substr(0, comment), out)) return false;
    if (comment != std::string_view::npos) ParseAnnotationWords(line.substr(comment + 2), out);
    return true;
}

// An array gets the code of its element type; samplers have no attribute and give -1.
int DefaultAttributeType(int type) {
    // FxAttributeType codes: Bool 0, Int 1, Float 3, Vec2 16, Vec3 17, Vec4 18, Transform3D 22.
    switch (UniformElementType(type)) {
    case UniformType_Bool: return 0;
    case UniformType_Int: return 1;
    case UniformType_Float: return 3;
    case UniformType_Vec2: return 16;
    case UniformType_Vec3: return 17;
    case UniformType_Vec4: return 18;
    case UniformType_Mat4: return 22;
    default: return -1;
    }
}
