#include "nimbar/render/shader/ShaderUniformTable.h"

#include "nimbar/render/shader/ShaderContext.h"
#include "nimbar/core/Log.h"
#include "nimbar/core/StringHelpers.h"

#include <glad/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

bool IsTextureUnitSemantic(int semantic) {
    return semantic >= UniformSemantic_Texture0 && semantic < UniformSemantic_Texture0 + kShaderTextureUnits;
}

float WordToFloat(uint32_t word) {
    float value;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

uint32_t FloatToWord(float value) {
    uint32_t word;
    std::memcpy(&word, &value, sizeof word);
    return word;
}

// Bools are stored like the attribute that edits them writes them: one byte.
uint8_t WordToBool(uint32_t word) {
    uint8_t byte;
    std::memcpy(&byte, &word, 1);
    return byte;
}

constexpr const char* kCapacityError = "ERROR: two many uniform variables with %s (max %d dword cumulated)\n";
constexpr const char* kGrowError =
    "ERROR: you increased variable size (uniform %s) drastically. save and reload shader make change effective\n";

// The declaration types the parser knows, with the words that name them.
struct DeclarationType {
    const char* word;
    int type;
};
constexpr DeclarationType kDeclarationTypes[] = {
    {"bool ", UniformType_Bool},           {"int ", UniformType_Int},
    {"float ", UniformType_Float},         {"vec2 ", UniformType_Vec2},
    {"vec3 ", UniformType_Vec3},           {"vec4 ", UniformType_Vec4},
    {"mat4 ", UniformType_Mat4},           {"sampler1D ", UniformType_Sampler1D},
    {"sampler2D ", UniformType_Sampler2D}, {"sampler3D ", UniformType_Sampler3D},
    {"samplerCube ", UniformType_SamplerCube},
};

struct Declaration {
    std::string name;
    int type = UniformType_Float;
    int count = 1;
};

// "uniform <type> <name>[<count>];" in the code part of one cleaned line.
bool ParseDeclaration(const std::string& code, Declaration& out) {
    static constexpr const char* kUniform = "uniform ";
    if (code.compare(0, std::strlen(kUniform), kUniform) != 0) return false;
    const size_t typeStart = std::strlen(kUniform);
    for (const DeclarationType& t : kDeclarationTypes) {
        const size_t length = std::strlen(t.word);
        if (code.compare(typeStart, length, t.word) != 0) continue;
        const size_t nameStart = typeStart + length;
        size_t nameEnd = code.find_first_of("; ", nameStart);
        if (nameEnd == std::string::npos) nameEnd = code.size();
        const size_t bracket = code.find('[', nameStart);
        out.type = t.type;
        out.count = 1;
        if (bracket != std::string::npos && bracket < nameEnd) {
            out.count = std::max(1, ParseLeadingInt(code.c_str() + bracket + 1));
            nameEnd = bracket;
        }
        out.name = code.substr(nameStart, nameEnd - nameStart);
        return !out.name.empty();
    }
    return false;
}

} // namespace

void ShaderUniformTable::SetValueBuffer(uint32_t* words, int byteOffset, int capacityWords) {
    values = words;
    valuesOffset = byteOffset;
    valuesCapacity = words ? std::max(capacityWords, 0) : 0;
    valuesUsed = 0;
}

int ShaderUniformTable::Find(const std::string& name) const {
    for (size_t i = 0; i < uniforms.size(); ++i)
        if (uniforms[i].name == name) return static_cast<int>(i);
    return -1;
}

bool ShaderUniformTable::Parse(const std::string& text) {
    if (!values || valuesCapacity == 0) return true;
    const size_t errorsBefore = errors->size();
    size_t lineStart = 0;
    while (lineStart < text.size()) {
        size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string::npos) lineEnd = text.size();
        const size_t comment = text.find("//", lineStart);
        const size_t codeEnd = comment < lineEnd ? comment : lineEnd;
        Declaration declaration;
        if (ParseDeclaration(text.substr(lineStart, codeEnd - lineStart), declaration))
            Register(declaration.name, declaration.type, UniformSemantic_None, 0, declaration.count, nullptr);
        lineStart = lineEnd + 1;
    }
    return errors->size() == errorsBefore;
}

int ShaderUniformTable::Register(const std::string& name, int type, int semantic, uint32_t flags, int arrayCount,
                                 const char* variableName) {
    if (type < 0 || type >= UniformType_Count) return -1;
    const int count = std::max(arrayCount, 1);
    const int64_t size = UniformStorageWords(type, count, semantic);
    const int finalType = count > 1 ? UniformArrayType(type) : UniformElementType(type);
    const bool hasCountWord = IsUniformArrayType(finalType);

    int index = Find(name);
    if (index < 0) {
        if (valuesUsed + 1 + size > valuesCapacity) {
            *errors += FormatString(kCapacityError, name.c_str(), valuesCapacity);
            return -1;
        }
        ShaderUniform u;
        u.name = name;
        u.type = finalType;
        u.arrayCount = count;
        if (variableName) u.variableName = variableName;
        u.countSlot = valuesUsed;
        if (hasCountWord) values[valuesUsed++] = static_cast<uint32_t>(count);
        u.valueSlot = valuesUsed;
        u.size = static_cast<int>(size);
        std::fill(values + u.valueSlot, values + u.valueSlot + u.size, 0u);
        valuesUsed += u.size;
        uniforms.push_back(std::move(u));
        index = static_cast<int>(uniforms.size()) - 1;
    } else if (uniforms[static_cast<size_t>(index)].type < UniformType_Mat4 && finalType >= UniformType_Mat4 &&
               uniforms[static_cast<size_t>(index)].type != finalType) {
        // The slots were sized for the old type; a rebuild cannot move them.
        *errors += FormatString(kGrowError, name.c_str());
        return -1;
    }

    ShaderUniform& u = uniforms[static_cast<size_t>(index)];
    u.semantic = semantic;
    u.flags = flags;
    u.constLineIndex = 0;
    if ((flags & UniformFlags_Const) && count == 1) UpdateConstant(u);
    if (flags & UniformFlags_ViewportOut) viewportOutIndex = index;
    return index;
}

bool ShaderUniformTable::CreateAttributes(int index, int attributeType, const std::string& attributeName,
                                          float minimum, float maximum) {
    if (index < 0 || index >= static_cast<int>(uniforms.size())) return false;
    ShaderUniform& u = uniforms[static_cast<size_t>(index)];
    u.attributeName = attributeName;
    u.attributeType = attributeType;
    u.rangeMin = minimum;
    u.rangeMax = maximum;
    return false;
}

const ShaderUniform* ShaderUniformTable::Write(int index, const void* source, int count) {
    if (index < 0 || index >= static_cast<int>(uniforms.size()) || !source) return nullptr;
    const ShaderUniform& u = uniforms[static_cast<size_t>(index)];
    const int words = std::clamp(count, 0, u.size);
    std::memcpy(values + u.valueSlot, source, static_cast<size_t>(words) * sizeof(uint32_t));
    return &u;
}

const ShaderUniform* ShaderUniformTable::WriteByName(const char* name, const void* source) {
    if (!name || !source) return nullptr;
    for (const ShaderUniform& u : uniforms) {
        if (u.name != name || u.constLineIndex) continue;
        const int words = std::min(u.size, 16);
        std::memcpy(values + u.valueSlot, source, static_cast<size_t>(words) * sizeof(uint32_t));
        return &u;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Constants

namespace {

// The line named `name`: through the uniform's index while it still names it,
// else found by name, else appended. The uniform remembers where it is.
ShaderConstLine& FindConstLine(std::vector<ShaderConstLine>& lines, const std::string& name, ShaderUniform* uniform) {
    if (uniform && uniform->constLineIndex > 0 && uniform->constLineIndex <= static_cast<int>(lines.size()) &&
        lines[static_cast<size_t>(uniform->constLineIndex - 1)].name == name)
        return lines[static_cast<size_t>(uniform->constLineIndex - 1)];
    auto found = std::find_if(lines.begin(), lines.end(), [&](const ShaderConstLine& l) { return l.name == name; });
    if (found == lines.end()) {
        lines.push_back(ShaderConstLine{ShaderConstLine::Kind_Unset, name, {}, 0});
        found = lines.end() - 1;
    }
    if (uniform) uniform->constLineIndex = static_cast<int>(found - lines.begin()) + 1;
    return *found;
}

} // namespace

bool ShaderUniformTable::SetConstBool(const std::string& name, bool value, ShaderUniform* uniform) {
    ShaderConstLine& line = FindConstLine(constLines, name, uniform);
    if (line.kind == ShaderConstLine::Kind_Bool && line.value == static_cast<uint32_t>(value)) return false;
    line.kind = ShaderConstLine::Kind_Bool;
    line.value = value;
    line.text = "const bool " + name + " = " + (value ? "true;\n" : "false;\n");
    return MarkChanged();
}

bool ShaderUniformTable::SetConstInt(const std::string& name, int value, ShaderUniform* uniform) {
    ShaderConstLine& line = FindConstLine(constLines, name, uniform);
    if (line.kind == ShaderConstLine::Kind_Int && line.value == static_cast<uint32_t>(value)) return false;
    line.kind = ShaderConstLine::Kind_Int;
    line.value = static_cast<uint32_t>(value);
    line.text = FormatString("const int %s = %d;\n", name.c_str(), value);
    return MarkChanged();
}

bool ShaderUniformTable::SetConstFloat(const std::string& name, float value, ShaderUniform* uniform) {
    ShaderConstLine& line = FindConstLine(constLines, name, uniform);
    if (line.kind == ShaderConstLine::Kind_Float && line.value == FloatToWord(value)) return false;
    line.kind = ShaderConstLine::Kind_Float;
    line.value = FloatToWord(value);
    line.text = FormatString("const float %s = %f;\n", name.c_str(), static_cast<double>(value));
    return MarkChanged();
}

// A constant uniform keeps the value its line was last written with in the
// word after its value (a bool in byte 4), so an unchanged value costs no rebuild.
void ShaderUniformTable::UpdateConstant(ShaderUniform& u) {
    if (u.size < 2 || !values) return; // no words to read a value from
    uint32_t& word = values[u.valueSlot];
    uint32_t& remembered = values[u.valueSlot + 1];
    const bool hasLine = u.constLineIndex != 0;
    switch (u.type) {
    case UniformType_Bool: {
        const uint8_t value = WordToBool(word) ? 1 : 0;
        if (!hasLine || value != WordToBool(remembered)) SetConstBool(u.name, value != 0, &u);
        std::memcpy(&remembered, &value, 1);
        break;
    }
    case UniformType_Int:
        if (!hasLine || word != remembered) SetConstInt(u.name, static_cast<int>(word), &u);
        remembered = word;
        break;
    case UniformType_Float: {
        const float value = WordToFloat(word), last = WordToFloat(remembered);
        if (!hasLine || value != last || std::isnan(value) || std::isnan(last)) SetConstFloat(u.name, value, &u);
        remembered = word;
        break;
    }
    default: break; // only bool, int and float become constant lines
    }
}

void ShaderUniformTable::UpdateConstants() {
    for (ShaderUniform& u : uniforms)
        if (u.constLineIndex) UpdateConstant(u);
}

bool ShaderUniformTable::TakeConstantChange() {
    const bool changed = constantChanged;
    constantChanged = false;
    return changed;
}

bool ShaderUniformTable::MarkChanged() {
    constantChanged = true;
    return true;
}

// ---------------------------------------------------------------------------
// Uploads

namespace {

// What a float uniform uploads when its semantic says where the value comes from.
bool FloatSemanticValue(int semantic, float time, float deltaTime, float& out) {
    const ShaderEffectClock* effect = ShaderContext::currentEffect;
    switch (semantic) {
    case UniformSemantic_Time: out = time; return true;
    case UniformSemantic_Fade: out = effect ? effect->fade : 1.0f; return true;
    case UniformSemantic_DeltaTime: out = deltaTime; return true;
    case UniformSemantic_FrameRate:
    case UniformSemantic_Frame: out = 0.0f; return true;
    default: return false;
    }
}

} // namespace

void ShaderUniformTable::Upload(const ShaderUniform& u, const ShaderUniformFrame& frame) const {
    if (u.location < 0) return;
    switch (u.type) {
    case UniformType_Bool:
    case UniformType_Int: {
        int value = 0;
        if (u.semantic != UniformSemantic_Frame && u.size > 0)
            value = u.type == UniformType_Bool ? WordToBool(values[u.valueSlot]) : static_cast<int>(values[u.valueSlot]);
        glUniform1i(u.location, value);
        break;
    }
    case UniformType_Float: {
        float value = 0.0f;
        if (!FloatSemanticValue(u.semantic, frame.time, frame.deltaTime, value) && u.size > 0)
            value = WordToFloat(values[u.valueSlot]);
        glUniform1f(u.location, value);
        break;
    }
    case UniformType_Vec2:
    case UniformType_Vec3:
    case UniformType_Vec4: {
        float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        const int components = u.type - UniformType_Vec2 + 2;
        if (u.semantic == UniformSemantic_Resolution) {
            v[0] = frame.resolution.x;
            v[1] = frame.resolution.y;
            v[2] = frame.resolution.x / frame.resolution.y;
        } else if (u.semantic != UniformSemantic_Zero && u.size >= components) {
            std::memcpy(v, values + u.valueSlot, sizeof(float) * static_cast<size_t>(components));
        }
        if (components == 2) glUniform2fv(u.location, 1, v);
        if (components == 3) glUniform3fv(u.location, 1, v);
        if (components == 4) glUniform4fv(u.location, 1, v);
        break;
    }
    case UniformType_Mat4:
        if (u.size >= 16) glUniformMatrix4fv(u.location, 1, GL_FALSE, reinterpret_cast<const float*>(values + u.valueSlot));
        break;
    case UniformType_Sampler1D:
    case UniformType_Sampler2D:
    case UniformType_Sampler3D:
    case UniformType_SamplerCube:
        // Other samplers keep unit 0.
        if (IsTextureUnitSemantic(u.semantic)) glUniform1i(u.location, u.semantic - UniformSemantic_Texture0);
        break;
    default: UploadArray(u); break;
    }
}

// Arrays: as many elements as the count word says, within the reserved words.
void ShaderUniformTable::UploadArray(const ShaderUniform& u) const {
    const int element = UniformElementType(u.type);
    const int components = element == UniformType_Int || element == UniformType_Float ? 1 : element - UniformType_Vec2 + 2;
    const int stored = static_cast<int>(values[u.countSlot]);
    const GLsizei count = std::clamp(stored, 0, std::min(u.arrayCount, u.size / components));
    const float* data = reinterpret_cast<const float*>(values + u.valueSlot);
    switch (element) {
    case UniformType_Int: glUniform1iv(u.location, count, reinterpret_cast<const GLint*>(values + u.valueSlot)); break;
    case UniformType_Float: glUniform1fv(u.location, count, data); break;
    case UniformType_Vec2: glUniform2fv(u.location, count, data); break;
    case UniformType_Vec3: glUniform3fv(u.location, count, data); break;
    case UniformType_Vec4: glUniform4fv(u.location, count, data); break;
    default: break;
    }
}
