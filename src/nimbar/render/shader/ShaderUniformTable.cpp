#include "nimbar/render/shader/ShaderUniformTable.h"

#include "nimbar/render/shader/ShaderContext.h"
#include "nimbar/render/shader/ShaderOwner.h"
#include "nimbar/render/shader/ShaderStage.h"
#include "nimbar/render/shader/ShaderVariable.h"
#include "nimbar/render/shader/TextureSlotArrays.h"
#include "nimbar/render/target/RenderState.h"
#include "nimbar/core/Log.h"
#include "nimbar/core/StringHelpers.h"

#include <glad/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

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
constexpr const char* kNameTakenError = "ERROR: variable %s already set in the fx attributes. use another name\n";
constexpr const char* kGrowError =
    "ERROR: you increased variable size (uniform %s) drastically. save and reload shader make change effective\n";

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

// The stage's text is parsed afresh: what its last parse declared a
// constant is forgotten first, so that a constant whose annotation or
// declaration was edited away does not leave its line in the headers.
bool ShaderUniformTable::Parse(std::string& text, int stage) {
    if (!values || valuesCapacity == 0) return true;
    const size_t errorsBefore = errors->size();
    const uint8_t stageBit = stage >= 0 && stage < SHADER_ID_Count ? static_cast<uint8_t>(1u << stage) : 0;
    std::vector<uint8_t> constBefore;
    constBefore.reserve(uniforms.size());
    for (ShaderUniform& u : uniforms) {
        constBefore.push_back(u.constStages & stageBit);
        u.constStages &= static_cast<uint8_t>(~stageBit);
    }
    size_t lineStart = 0;
    while (lineStart < text.size()) {
        size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string::npos) lineEnd = text.size();
        UniformAnnotation annotation;
        if (ParseUniformAnnotation(std::string_view(text).substr(lineStart, lineEnd - lineStart), annotation)) {
            const int index = RegisterAnnotated(annotation);
            if (index >= 0 && uniforms[static_cast<size_t>(index)].constLineIndex)
                uniforms[static_cast<size_t>(index)].constStages |= stageBit;
        }
        lineStart = lineEnd + 1;
    }
    DropUndeclaredConstants(constBefore);
    CommentOutConstantDeclarations(text);
    return errors->size() == errorsBefore;
}

// A new uniform gets its defaults, then its attribute: the attribute's
// sequence drivers (EXTERN) take the value it has when they are made, which
// must be the default, not 0. A uniform registered before keeps its values
// and attribute, so a rebuild does not undo an edit.
int ShaderUniformTable::RegisterAnnotated(const UniformAnnotation& a) {
    const size_t before = uniforms.size();
    const int index = Register(a.name, a.type, a.semantic, a.flags, a.arrayCount,
                               a.variableName.empty() ? nullptr : a.variableName.c_str());
    if (index < 0 || uniforms.size() == before) return index;
    if (a.defaultCount > 0) Write(index, a.defaults.data(), a.defaultCount);
    if (!a.attributeName.empty() && owner && !owner->HasAttribute(a.attributeName))
        CreateAttributes(index, a.attributeType, a.attributeName, a.rangeMin, a.rangeMax);
    return index;
}

// Constants the parsed stage declared last time and no stage declares now
// (their declaration was deleted): `constBefore` holds each uniform's bit of
// that stage from before the parse.
void ShaderUniformTable::DropUndeclaredConstants(const std::vector<uint8_t>& constBefore) {
    for (size_t i = 0; i < constBefore.size(); ++i) {
        ShaderUniform& u = uniforms[i];
        if (constBefore[i] && !u.constStages && u.constLineIndex) DropConstLine(u);
    }
}

// The header gets a constant line in place of each constant's declaration.
void ShaderUniformTable::CommentOutConstantDeclarations(std::string& text) const {
    for (const ShaderUniform& u : uniforms) {
        if (!u.constLineIndex) continue;
        const char* typeWord = u.type == UniformType_Bool  ? "uniform bool "
                               : u.type == UniformType_Int ? "uniform int "
                                                           : "uniform float ";
        const size_t at = text.find(typeWord + u.name + ";");
        if (at != std::string::npos) text.replace(at, 2, "//");
    }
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
        if (owner && owner->HasAttribute(name)) {
            *errors += FormatString(kNameTakenError, name.c_str());
            return -1;
        }
        ShaderUniform u;
        u.name = name;
        u.type = finalType;
        u.arrayCount = count;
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
    // The binding first, so that a constant's first line already has the variable's value.
    BindVariable(u, variableName);
    if ((flags & UniformFlags_Const) && count == 1) {
        u.constLineIndex = 0; // found again by name: the line is rewritten only when its value changed
        UpdateConstant(u);
    } else if (u.constLineIndex && !u.constStages) {
        // Its declaration stands in the text again, beside the line that would redeclare it.
        DropConstLine(u);
    }
    if (flags & UniformFlags_ViewportOut) viewportOutIndex = index;
    return index;
}

// A name found among the variables (seeds first) binds the uniform to that
// component (semantic 18); a name found nowhere leaves it on the value buffer.
void ShaderUniformTable::BindVariable(ShaderUniform& u, const char* variableName) {
    u.variableName = variableName ? variableName : "";
    u.variable = nullptr;
    u.variableComponent = -1;
    if (u.variableName.empty()) return;
    int32_t component = -1;
    ShaderVariable* variable = ShaderVariableLookup::FindComponent(u.variableName.c_str(), component);
    if (!variable || component < 0) return;
    u.variable = variable;
    u.variableComponent = component;
    u.semantic = UniformSemantic_Variable;
}

bool ShaderUniformTable::CreateAttributes(int index, int attributeType, const std::string& attributeName,
                                          float minimum, float maximum) {
    if (index < 0 || index >= static_cast<int>(uniforms.size())) return false;
    ShaderUniform& u = uniforms[static_cast<size_t>(index)];
    u.attributeName = attributeName;
    u.attributeType = attributeType;
    u.rangeMin = minimum;
    u.rangeMax = maximum;
    if (!owner || attributeName.empty()) return false;

    ShaderAttributeDeclaration d;
    d.name = attributeName;
    d.attributeType = attributeType;
    d.defaultType = DefaultAttributeType(u.type);
    d.valueType = u.type;
    d.arrayCount = u.arrayCount;
    d.valueOffset = static_cast<size_t>(valuesOffset) + 4 * static_cast<size_t>(u.valueSlot);
    d.countOffset = static_cast<size_t>(valuesOffset) + 4 * static_cast<size_t>(u.countSlot);
    d.reservedBytes = 4 * static_cast<size_t>(std::max(u.size, 0));
    d.rangeMin = minimum;
    d.rangeMax = maximum;
    const bool exists = owner->DeclareAttribute(d);
    if (exists && (u.flags & UniformFlags_Extern)) owner->AddSequenceDrivers(attributeName);
    return exists;
}

const ShaderUniform* ShaderUniformTable::Write(int index, const void* source, int count) {
    if (index < 0 || index >= static_cast<int>(uniforms.size()) || !source) return nullptr;
    const ShaderUniform& u = uniforms[static_cast<size_t>(index)];
    const int words = std::clamp(count, 0, u.size);
    std::memcpy(values + u.valueSlot, source, static_cast<size_t>(words) * sizeof(uint32_t));
    if (u.variable) WriteBack(u, words);
    return &u;
}

// The written words into the bound variable, as numbers (ints and bools converted).
void ShaderUniformTable::WriteBack(const ShaderUniform& u, int words) const {
    std::array<float, 16> numbers{};
    const int n = std::min(words, static_cast<int>(numbers.size()));
    const int element = UniformElementType(u.type);
    for (int i = 0; i < n; ++i) {
        const uint32_t word = values[u.valueSlot + i];
        if (element == UniformType_Bool)
            numbers[static_cast<size_t>(i)] = WordToBool(word) ? 1.0f : 0.0f;
        else if (element == UniformType_Int)
            numbers[static_cast<size_t>(i)] = static_cast<float>(static_cast<int32_t>(word));
        else
            numbers[static_cast<size_t>(i)] = WordToFloat(word);
    }
    u.variable->WriteShaderValues(u.variableComponent, numbers.data(), n);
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

// GLSL has no literal for the most negative int: 2147483648 does not fit.
std::string IntLiteral(int value) {
    if (value == std::numeric_limits<int>::min()) return "(-2147483647 - 1)";
    return std::to_string(value);
}

// Six decimals; NaN and infinities have no GLSL literal ("nan" and "inf"
// fail to compile), so they are written as their bits.
std::string FloatLiteral(float value) {
    if (std::isfinite(value)) return FormatString("%f", static_cast<double>(value));
    return FormatString("uintBitsToFloat(0x%08xu)", FloatToWord(value));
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
    line.text = "const int " + name + " = " + IntLiteral(value) + ";\n";
    return MarkChanged();
}

bool ShaderUniformTable::SetConstFloat(const std::string& name, float value, ShaderUniform* uniform) {
    ShaderConstLine& line = FindConstLine(constLines, name, uniform);
    if (line.kind == ShaderConstLine::Kind_Float && line.value == FloatToWord(value)) return false;
    line.kind = ShaderConstLine::Kind_Float;
    line.value = FloatToWord(value);
    line.text = "const float " + name + " = " + FloatLiteral(value) + ";\n";
    return MarkChanged();
}

// A constant takes its value from its bound variable (then also written into
// its value word), else from its value word, and remembers the value its line
// was last written with in the word after (a bool in byte 4), so an unchanged
// value costs no rebuild. Floats compare by their bits: a NaN stays unchanged.
void ShaderUniformTable::UpdateConstant(ShaderUniform& u) {
    if (!values || u.type > UniformType_Float) return; // only bool, int and float become constant lines
    uint32_t word = u.size > 0 ? values[u.valueSlot] : 0u;
    if (u.variable) {
        if (u.type == UniformType_Float) {
            word = FloatToWord(u.variable->GetShaderFloat(u.variableComponent));
        } else {
            const int32_t value = u.variable->GetShaderInt(u.variableComponent);
            word = u.type == UniformType_Bool ? (value != 0 ? 1u : 0u) : static_cast<uint32_t>(value);
        }
        if (u.size > 0) values[u.valueSlot] = word;
    }
    const bool remembers = u.size >= 2;
    uint32_t* remembered = remembers ? &values[u.valueSlot + 1] : nullptr;
    switch (u.type) {
    case UniformType_Bool: {
        const uint8_t value = WordToBool(word) ? 1 : 0;
        if (!u.constLineIndex || !remembers || value != WordToBool(*remembered)) SetConstBool(u.name, value != 0, &u);
        if (remembers) std::memcpy(remembered, &value, 1);
        break;
    }
    case UniformType_Int:
        if (!u.constLineIndex || !remembers || word != *remembered) SetConstInt(u.name, static_cast<int>(word), &u);
        if (remembers) *remembered = word;
        break;
    default:
        if (!u.constLineIndex || !remembers || word != *remembered) SetConstFloat(u.name, WordToFloat(word), &u);
        if (remembers) *remembered = word;
        break;
    }
}

void ShaderUniformTable::UpdateConstants() {
    for (ShaderUniform& u : uniforms)
        if (u.constLineIndex) UpdateConstant(u);
}

bool ShaderUniformTable::TakeConstantChange() { return std::exchange(constantChanged, false); }

bool ShaderUniformTable::HasParsedConstants() const {
    return std::any_of(uniforms.begin(), uniforms.end(), [](const ShaderUniform& u) { return u.constStages != 0; });
}

// The uniform's line leaves the headers; the lines after it move up one.
void ShaderUniformTable::DropConstLine(ShaderUniform& u) {
    const int index = u.constLineIndex;
    u.constLineIndex = 0;
    if (index < 1 || index > static_cast<int>(constLines.size())) return;
    if (constLines[static_cast<size_t>(index - 1)].name != u.name) return; // another's line: not ours to drop
    constLines.erase(constLines.begin() + (index - 1));
    for (ShaderUniform& other : uniforms)
        if (other.constLineIndex > index) --other.constLineIndex;
    MarkChanged();
}

bool ShaderUniformTable::MarkChanged() {
    constantChanged = true;
    return true;
}

// ---------------------------------------------------------------------------
// Uploads
//
// A semantic its type lists gives the value; a bound variable (semantic 18)
// gives it next; otherwise the uniform's own words, and only those: a record
// keeps the size of its first registration while later ones may change the
// semantic, so words it does not own read as 0.

namespace {

bool IsBetween(int semantic, int first, int count) { return semantic >= first && semantic < first + count; }

// The first `count` words the uniform reserved, zeros beyond.
template <size_t N>
std::array<uint32_t, N> OwnWords(const ShaderUniform& u, const uint32_t* values) {
    std::array<uint32_t, N> words{};
    const size_t n = std::min(N, static_cast<size_t>(std::max(u.size, 0)));
    if (values) std::copy(values + u.valueSlot, values + u.valueSlot + n, words.begin());
    return words;
}

bool FloatSemanticValue(int semantic, const ShaderUniformFrame& frame, float& out) {
    const ShaderEffectClock* effect = ShaderContext::currentEffect;
    switch (semantic) {
    case UniformSemantic_Time: out = frame.time; return true;
    case UniformSemantic_Fade: out = effect ? effect->fade : 1.0f; return true;
    case UniformSemantic_DeltaTime: out = frame.deltaTime; return true;
    case UniformSemantic_FrameRate:
    case UniformSemantic_Frame: out = 0.0f; return true;
    default: return false;
    }
}

// A vector semantic's value (components 2..4); false when the type does not list it.
bool VectorSemanticValue(const ShaderUniform& u, int components, const uint32_t* values,
                         const ShaderUniformFrame& frame, std::array<float, 4>& v) {
    const int s = u.semantic;
    if (s == UniformSemantic_Resolution) {
        const float aspect = frame.resolution.y != 0.0f ? frame.resolution.x / frame.resolution.y : 0.0f;
        v = {frame.resolution.x, frame.resolution.y, components >= 3 ? aspect : 0.0f, 0.0f};
        return true;
    }
    if (s == UniformSemantic_Zero) {
        v = {};
        return true;
    }
    if (s == UniformSemantic_ColorScaled && components >= 3) {
        const std::array<uint32_t, 4> w = OwnWords<4>(u, values);
        const float scale = WordToFloat(w[3]);
        v = {WordToFloat(w[0]) * scale, WordToFloat(w[1]) * scale, WordToFloat(w[2]) * scale,
             components == 4 ? scale : 0.0f};
        return true;
    }
    if (components == 2 && IsBetween(s, UniformSemantic_TextureLod0, kShaderTextureUnits)) {
        const glm::vec2& lod = TextureSlotArrays::lod[static_cast<size_t>(s - UniformSemantic_TextureLod0)];
        v = {lod.x, lod.y, 0.0f, 0.0f};
        return true;
    }
    const bool uv = IsBetween(s, UniformSemantic_TextureUv0, kShaderTextureUnits);
    const bool mat = IsBetween(s, UniformSemantic_TextureMat0, kShaderTextureUnits);
    if (components == 4 && (uv || mat)) {
        const glm::vec4& e = uv ? TextureSlotArrays::uv[static_cast<size_t>(s - UniformSemantic_TextureUv0)]
                                : TextureSlotArrays::mat[static_cast<size_t>(s - UniformSemantic_TextureMat0)];
        v = {e.x, e.y, e.z, e.w};
        return true;
    }
    return false;
}

// The camera matrix of semantics 1..10, of the current render target.
bool CameraMatrix(int semantic, glm::mat4& out) {
    if (semantic < UniformSemantic_CamMV || semantic > UniformSemantic_CamViewInv) return false;
    RenderCamera& c = *RenderState::GetTarget().camera;
    switch (semantic) {
    case UniformSemantic_CamMV: out = c.modelView; break;
    case UniformSemantic_CamMVP: out = c.mvp; break;
    case UniformSemantic_CamModel: out = c.model; break;
    case UniformSemantic_CamView: out = c.view; break;
    case UniformSemantic_CamProj: out = c.projection; break;
    case UniformSemantic_CamMVInv: out = glm::inverse(c.modelView); break; // not cached: computed each upload
    case UniformSemantic_CamMVPInv: out = GetInverseMvp(c); break;
    case UniformSemantic_CamModelInv: out = GetInverseModel(c); break;
    case UniformSemantic_CamProjInv: out = GetInverseProjection(c); break;
    default: out = GetInverseView(c); break;
    }
    return true;
}

} // namespace

bool ShaderUniformTable::IsVariableBound(const ShaderUniform& u) {
    return u.semantic == UniformSemantic_Variable && u.variable;
}

void ShaderUniformTable::Upload(const ShaderUniform& u, const ShaderUniformFrame& frame) const {
    if (u.location < 0) return;
    switch (u.type) {
    case UniformType_Bool:
    case UniformType_Int: {
        int value = 0;
        if (u.semantic == UniformSemantic_Frame) {
            value = 0;
        } else if (IsVariableBound(u)) {
            value = u.variable->GetShaderInt(u.variableComponent);
            if (u.type == UniformType_Bool) value = value != 0;
        } else {
            const uint32_t word = OwnWords<1>(u, values)[0];
            value = u.type == UniformType_Bool ? WordToBool(word) : static_cast<int>(word);
        }
        glUniform1i(u.location, value);
        break;
    }
    case UniformType_Float: {
        float value = 0.0f;
        if (!FloatSemanticValue(u.semantic, frame, value))
            value = IsVariableBound(u) ? u.variable->GetShaderFloat(u.variableComponent)
                                       : WordToFloat(OwnWords<1>(u, values)[0]);
        glUniform1f(u.location, value);
        break;
    }
    case UniformType_Vec2:
    case UniformType_Vec3:
    case UniformType_Vec4: {
        const int components = u.type - UniformType_Vec2 + 2;
        std::array<float, 4> v{};
        if (!VectorSemanticValue(u, components, values, frame, v)) {
            if (IsVariableBound(u)) {
                u.variable->CopyShaderFloats(v.data(), components, u.variableComponent);
            } else {
                const std::array<uint32_t, 4> w = OwnWords<4>(u, values);
                std::memcpy(v.data(), w.data(), sizeof v);
            }
        }
        if (components == 2) glUniform2f(u.location, v[0], v[1]);
        if (components == 3) glUniform3f(u.location, v[0], v[1], v[2]);
        if (components == 4) glUniform4f(u.location, v[0], v[1], v[2], v[3]);
        break;
    }
    case UniformType_Mat4: {
        glm::mat4 m(0.0f);
        if (!CameraMatrix(u.semantic, m)) {
            const std::array<uint32_t, 16> w = OwnWords<16>(u, values);
            std::memcpy(&m[0][0], w.data(), sizeof m);
        }
        glUniformMatrix4fv(u.location, 1, GL_FALSE, &m[0][0]);
        break;
    }
    case UniformType_Sampler1D:
    case UniformType_Sampler2D:
    case UniformType_Sampler3D:
    case UniformType_SamplerCube:
        // Other samplers are not uploaded and keep the unit they have (0 after linking).
        if (IsTextureUnitSemantic(u.semantic)) glUniform1i(u.location, u.semantic - UniformSemantic_Texture0);
        break;
    default: UploadArray(u); break;
    }
}

// Arrays: as many elements as the count word says, at most the declared
// count; from the bound variable, else from the reserved words (zeros beyond).
void ShaderUniformTable::UploadArray(const ShaderUniform& u) const {
    const int element = UniformElementType(u.type);
    const int components = element == UniformType_Int || element == UniformType_Float ? 1 : element - UniformType_Vec2 + 2;
    const int count = std::max(u.arrayCount, 1);
    const int64_t stored = values ? static_cast<int32_t>(values[u.countSlot]) : 0;
    const GLsizei uploaded = static_cast<GLsizei>(std::clamp<int64_t>(stored, 0, count));
    if (uploaded == 0) return;
    const size_t total = static_cast<size_t>(uploaded) * static_cast<size_t>(components);
    const bool bound = IsVariableBound(u);
    // (Without a value buffer nothing is uploaded: the count read 0.)
    const size_t own = std::min(total, static_cast<size_t>(std::max(u.size, 0)));
    // Usually the reserved words hold every element: uploaded in place, with
    // no copy per frame. A variable, or words short of the count, fill a copy.
    const uint32_t* source = !bound && own == total ? values + u.valueSlot : nullptr;
    std::vector<uint32_t> words;
    if (!source) {
        words.assign(total, 0u);
        if (bound) {
            if (element == UniformType_Int)
                u.variable->CopyShaderInts(reinterpret_cast<int32_t*>(words.data()), static_cast<int32_t>(total),
                                           u.variableComponent);
            else
                u.variable->CopyShaderFloats(reinterpret_cast<float*>(words.data()), static_cast<int32_t>(total),
                                             u.variableComponent);
        } else {
            std::copy(values + u.valueSlot, values + u.valueSlot + own, words.begin());
        }
        source = words.data();
    }
    const float* data = reinterpret_cast<const float*>(source);
    switch (element) {
    case UniformType_Int: glUniform1iv(u.location, uploaded, reinterpret_cast<const GLint*>(source)); break;
    case UniformType_Float: glUniform1fv(u.location, uploaded, data); break;
    case UniformType_Vec2: glUniform2fv(u.location, uploaded, data); break;
    case UniformType_Vec3: glUniform3fv(u.location, uploaded, data); break;
    case UniformType_Vec4: glUniform4fv(u.location, uploaded, data); break;
    default: break;
    }
}
