#include "nimbar/render/shader/ShaderSource.h"

#include "nimbar/render/shader/shShader.h"
#include "nimbar/core/FileSystem.h"
#include "nimbar/core/JsonRead.h"
#include "nimbar/core/Log.h"
#include "nimbar/core/StringHelpers.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// The icon font's log glyph (U+F118) in front of every rewritten log line.
constexpr const char* kLogLineMarker = "    \xEF\x84\x98 ";

constexpr const char* kFormatUnknown =
    "ERROR: shader format unknown (not shadertoy, bonzomatic or veltrions shader).\n";

constexpr const char* kEngineUniforms = "uniform vec2 iResolution;\nuniform float iTime;\n";
constexpr int kEngineUniformLines = 2;

constexpr const char* kShadertoyHeader =
    "in vec2 fragCoord;\nout vec4 fragColor;\n"
    "uniform vec2 iResolution;\nuniform float iTime;\nuniform float iTimeDelta;\nuniform int iFrame;\n"
    "uniform float iFrameRate;\nuniform vec4 iMouse;\nuniform sampler2D iChannel0;\nuniform sampler2D iChannel1;\n"
    "uniform sampler2D iChannel2;\nuniform sampler2D iChannel3;\n";
constexpr int kShadertoyHeaderLines = 12;

// Uniforms a form implies; registered on the value buffer like declared ones.
struct ImpliedUniform {
    const char* name;
    int type;
    int semantic;
};

constexpr ImpliedUniform kShadertoyUniforms[] = {
    {"iTimeDelta", UniformType_Float, UniformSemantic_DeltaTime},
    {"iFrame", UniformType_Int, UniformSemantic_Frame},
    {"iFrameRate", UniformType_Float, UniformSemantic_FrameRate},
    {"iMouse", UniformType_Vec4, UniformSemantic_Zero},
    {"iChannel0", UniformType_Sampler2D, UniformSemantic_Texture0 + 0},
    {"iChannel1", UniformType_Sampler2D, UniformSemantic_Texture0 + 1},
    {"iChannel2", UniformType_Sampler2D, UniformSemantic_Texture0 + 2},
    {"iChannel3", UniformType_Sampler2D, UniformSemantic_Texture0 + 3},
};

constexpr ImpliedUniform kBonzomaticUniforms[] = {
    {"fGlobalTime", UniformType_Float, UniformSemantic_Time},
    {"v2Resolution", UniformType_Vec2, UniformSemantic_Resolution},
    {"texNoise", UniformType_Sampler2D, UniformSemantic_Texture0 + 0},
    {"texTex1", UniformType_Sampler2D, UniformSemantic_Texture0 + 1},
    {"texTex2", UniformType_Sampler2D, UniformSemantic_Texture0 + 2},
    {"texTex3", UniformType_Sampler2D, UniformSemantic_Texture0 + 3},
    {"texTex4", UniformType_Sampler2D, UniformSemantic_Texture0 + 4},
    {"texChecker", UniformType_Sampler2D, UniformSemantic_Texture0 + 5},
};

bool StartsWith(const std::string& text, size_t at, const char* prefix) {
    return text.compare(at, std::strlen(prefix), prefix) == 0;
}

bool IsOneOf(char c, const char* set) { return c != '\0' && std::strchr(set, c) != nullptr; }

std::string WithoutCarriageReturns(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\r') out += c;
    return out;
}

} // namespace

int CleanShaderSource(std::string& text) {
    std::string in = WithoutCarriageReturns(text);
    std::replace(in.begin(), in.end(), '\t', ' ');
    std::string out;
    out.reserve(in.size());
    bool inBlock = false, inLine = false;
    char previous = '\n'; // the previous input character, kept or not; the text starts a line
    for (size_t i = 0; i < in.size(); ++i) {
        const char c = in[i];
        const char next = i + 1 < in.size() ? in[i + 1] : '\0';
        if (inBlock) {
            if (c == '*' && next == '/') {
                inBlock = false;
                previous = in[++i];
                continue;
            }
            if (c == '\n') {
                out += c; // newlines stay, so line numbers stay right
                inLine = false;
            }
            previous = c;
            continue;
        }
        if (c == '/' && next == '*' && previous != '/') { // also inside a line comment
            inBlock = true;
            previous = in[++i];
            continue;
        }
        if (c == '/' && previous == '/') inLine = true;
        if (c == '\n') inLine = false;
        const bool droppedBlank = c == ' ' && (inLine || IsOneOf(previous, " \n,(=") || IsOneOf(next, ",)="));
        if (!droppedBlank) out += c;
        previous = c;
    }
    text = std::move(out);
    return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

ShaderSourceFormat RecognizeShaderSource(const char* source, ShaderSourceOrigin origin, const std::string& cleaned) {
    if (!source) return ShaderSourceFormat::None;
    if (origin == ShaderSourceOrigin::PreAssembled) return ShaderSourceFormat::PreAssembled;
    auto startsWith = [source](const char* marker) { return std::strncmp(source, marker, std::strlen(marker)) == 0; };
    if (startsWith(kShaderHeaderMarker)) return ShaderSourceFormat::EngineHeader;
    if (std::strstr(source, kShadertoyMainImage)) return ShaderSourceFormat::Shadertoy;
    if (std::strstr(source, kBonzomaticTimeUniform)) return ShaderSourceFormat::Bonzomatic;
    if (startsWith(kShaderRawMarker)) return ShaderSourceFormat::Raw;
    // Shadertoy's own template writes the signature with blanks; cleaning
    // turns it into the exact form. Tried last, so that a raw or Bonzomatic
    // text calling mainImage from its own main keeps its form.
    if (cleaned.find(kShadertoyMainImage) != std::string::npos) return ShaderSourceFormat::Shadertoy;
    return ShaderSourceFormat::None;
}

// ---------------------------------------------------------------------------
// Log rewriting

namespace {

// "0(12) : error C0000: ..." (the form most drivers write): the line number
// and the text from the character before the first ':' on.
bool ParseParenthesisLogLine(const std::string& line, int& number, std::string& tail) {
    if (line.size() < 3 || line[0] != '0' || line[1] != '(') return false;
    const size_t colon = line.find(':');
    if (colon == std::string::npos || colon < 2 || line[colon - 2] != ')') return false;
    number = ParseLeadingInt(line.c_str() + 2);
    tail = line.substr(colon - 1);
    return true;
}

// Mesa writes "0:12(5): error: ...": the line number and the text from the
// ':' after the column on.
bool ParseMesaLogLine(const std::string& line, int& number, std::string& tail) {
    if (line.size() < 3 || line[0] != '0' || line[1] != ':') return false;
    size_t at = 2;
    const size_t digits = at;
    while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at]))) ++at;
    if (at == digits || at >= line.size() || line[at] != '(') return false;
    const size_t close = line.find(')', at);
    if (close == std::string::npos || close + 1 >= line.size() || line[close + 1] != ':') return false;
    number = ParseLeadingInt(line.c_str() + digits);
    tail = line.substr(close + 1);
    return true;
}

// The author's place of line `number` (1-based) of the compiled text. Include
// records count lines of the assembled body, before the header went in front.
std::string MapCompiledLine(const ShaderStage& stage, int number) {
    const int body = number - stage.headerLines - 1; // 0-based line of the body
    int foldedLines = 0;
    for (const ShaderInclude& include : stage.includes) {
        if (body >= include.firstLine && body < include.firstLine + include.lineCount)
            return "[" + include.name + "] Line " + std::to_string(body - include.firstLine + 1);
        if (include.firstLine + include.lineCount <= body) foldedLines += include.lineCount - 1;
    }
    return "Line " + std::to_string(body + 1 + stage.skippedLines - foldedLines);
}

} // namespace

void FormatShaderLog(const shShader& shader, std::string& log, int stage) {
    if (stage < 0 || stage >= SHADER_ID_Count) return;
    const ShaderStage& s = shader.GetStage(stage);
    std::string out;
    size_t start = 0;
    while (start <= log.size()) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        const std::string line = WithoutCarriageReturns(log.substr(start, end - start));
        start = end + 1;
        if (line.empty()) continue;
        int number = 0;
        std::string tail;
        if (!out.empty()) out += '\n';
        if (ParseParenthesisLogLine(line, number, tail) || ParseMesaLogLine(line, number, tail))
            out += kLogLineMarker + MapCompiledLine(s, number) + tail;
        else
            out += line;
    }
    log = std::move(out);
}

// ---------------------------------------------------------------------------
// Assembly

namespace {

// The engine header form: skips "SHADER_HEADER" and the blank lines after it,
// moves leading directive lines (extensions, pragmas) into the header, and
// leaves #if, #define and #include lines in the body. Returns where the body starts.
size_t MoveLeadingDirectives(const std::string& cleaned, ShaderStage& stage, std::string& header) {
    size_t at = std::strlen(kShaderHeaderMarker);
    while (at < cleaned.size() && (cleaned[at] == ' ' || cleaned[at] == '\n')) {
        if (cleaned[at] == '\n') ++stage.skippedLines;
        ++at;
    }
    auto staysInBody = [&cleaned](size_t p) {
        return StartsWith(cleaned, p, "#if") || StartsWith(cleaned, p, "#def") || StartsWith(cleaned, p, "#inc");
    };
    while (at < cleaned.size() && cleaned[at] == '#' && !staysInBody(at)) {
        const size_t newline = cleaned.find('\n', at);
        const size_t end = newline == std::string::npos ? cleaned.size() : newline + 1;
        header.append(cleaned, at, end - at);
        if (newline == std::string::npos) header += '\n';
        ++stage.skippedLines;
        ++stage.headerLines;
        at = end;
    }
    return std::min(at, cleaned.size());
}

// Replaces the first `marker` in `text` by `replacement`, padded with blanks
// to the marker's length, so that lines and columns stay where they were.
void OverwriteInPlace(std::string& text, const char* marker, const char* replacement) {
    const size_t at = text.find(marker);
    if (at == std::string::npos) return;
    std::string padded = replacement;
    padded.resize(std::strlen(marker), ' ');
    text.replace(at, padded.size(), padded);
}

// Turns the first two characters of the first `marker` into "//".
void CommentOutFirst(std::string& text, const char* marker) {
    const size_t at = text.find(marker);
    if (at != std::string::npos) text.replace(at, 2, "//");
}

struct IncludeLine {
    size_t nameStart = 0;
    size_t nameLength = 0;
};

// `#include "name"` at `at`, the name closed on the same line.
bool ParseIncludeLine(const std::string& text, size_t at, IncludeLine& include) {
    static constexpr const char* kInclude = "#include \"";
    if (!StartsWith(text, at, kInclude)) return false;
    const size_t nameStart = at + std::strlen(kInclude);
    const size_t close = text.find_first_of("\"\n", nameStart);
    if (close == std::string::npos || text[close] != '"') return false;
    include = {nameStart, close - nameStart};
    return true;
}

} // namespace

bool shShader::AssembleStage(int stage) {
    if (stage == SHADER_ID_Count) return true; // no stage
    if (stage < 0 || stage >= SHADER_ID_Count) return false;
    ShaderStage& s = stages[static_cast<size_t>(stage)];
    std::string& buffer = MutableAssemblyBuffer();
    std::string& errors = MutableErrorText();
    const size_t errorsBefore = errors.size();

    buffer.clear();
    s.includes.clear();
    s.skippedLines = 0;
    s.headerLines = 2;
    std::string header = "#version 450 core\n#define VELTRIONS\n";
    if (fullDemo) {
        header += "#define FULL_DEMO\n";
        ++s.headerLines;
    }
    std::string cleaned = s.source ? s.source : "";
    CleanShaderSource(cleaned);
    s.format = RecognizeShaderSource(s.source, s.origin, cleaned);
    AssembleBody(stage, cleaned, header);

    if (buffer.empty() || s.format == ShaderSourceFormat::None) {
        errors += kFormatUnknown;
        return false;
    }
    UpdateConstants();
    if (!header.empty()) {
        for (const ShaderConstLine& line : constLines) header += line.text;
        s.headerLines += static_cast<int>(constLines.size());
        buffer.insert(0, header);
    }
    return errors.size() == errorsBefore;
}

// The assembly buffer's text for the stage's form, and what goes into the header.
void shShader::AssembleBody(int stage, std::string& cleaned, std::string& header) {
    ShaderStage& s = stages[static_cast<size_t>(stage)];
    std::string& buffer = MutableAssemblyBuffer();
    auto registerImplied = [this](const auto& table) {
        for (const ImpliedUniform& u : table) RegisterUniform(u.name, u.type, u.semantic, 0, 1, nullptr);
    };
    switch (s.format) {
    case ShaderSourceFormat::PreAssembled:
        buffer = s.source; // brings its own header; no constant lines either
        header.clear();
        s.headerLines = 0;
        if (stage == SHADER_ID_Fragment) LoadShaderFinalVariables(stage);
        break;
    case ShaderSourceFormat::EngineHeader: {
        const size_t body = MoveLeadingDirectives(cleaned, s, header);
        header += kEngineUniforms;
        s.headerLines += kEngineUniformLines;
        buffer.assign(cleaned, body, std::string::npos);
        ResolveIncludes(stage);
        ParseUniforms(buffer, stage);
        break;
    }
    case ShaderSourceFormat::Shadertoy:
        header += kShadertoyHeader;
        s.headerLines += kShadertoyHeaderLines;
        registerImplied(kShadertoyUniforms);
        OverwriteInPlace(cleaned, kShadertoyMainImage, "void main()");
        buffer = std::move(cleaned);
        break;
    case ShaderSourceFormat::Bonzomatic:
        registerImplied(kBonzomaticUniforms);
        CommentOutFirst(cleaned, "#version"); // the header brings the version
        buffer = std::move(cleaned);
        break;
    case ShaderSourceFormat::Raw:
        buffer = s.source + std::strlen(kShaderRawMarker);
        break;
    case ShaderSourceFormat::None:
        break;
    }
}

bool shShader::ResolveIncludes(int stage) {
    if (stage < 0 || stage >= SHADER_ID_Count) return false;
    ShaderStage& s = stages[static_cast<size_t>(stage)];
    std::string& buffer = MutableAssemblyBuffer();
    std::string& errors = MutableErrorText();
    const size_t errorsBefore = errors.size();
    int line = 0;
    size_t lineStart = 0;
    while (lineStart < buffer.size()) {
        const size_t at = buffer.find_first_not_of(" \t", lineStart);
        IncludeLine include;
        if (at != std::string::npos && ParseIncludeLine(buffer, at, include)) {
            const std::string name = buffer.substr(include.nameStart, include.nameLength);
            std::string text;
            FileSystem& files = FileSystem::Get();
            files.ReadFileToString(name, text);
            if (text.empty()) {
                errors += FormatString("ERROR: included file %s not found or empty\n", name.c_str());
            } else {
                const int lineCount = CleanShaderSource(text);
                s.includes.push_back({name, files.ResolveDataPath(name), line, lineCount});
                buffer.replace(at, 2, "//");
                buffer.insert(lineStart, text);
                // The inserted text is not scanned again: includes do not nest.
                lineStart += text.size();
                line += lineCount - 1;
            }
        }
        const size_t newline = buffer.find('\n', lineStart);
        if (newline == std::string::npos) break;
        lineStart = newline + 1;
        ++line;
    }
    return errors.size() == errorsBefore;
}

// ---------------------------------------------------------------------------
// The variable table of a pre-assembled stage: "<stage path>.json", an array
// of {"name", "btype", "ktype", "flags", "icount", "varname", "attrname",
// "attrtype", "attrfmin", "attrfmax"}. Only "name" and "btype" are required.

namespace {

struct TableVariable {
    std::string name;
    int32_t type = -1;
    int32_t semantic = UniformSemantic_None;
    uint32_t flags = 0;
    int32_t count = 1;
    std::string variableName;
    std::string attributeName;
    int32_t attributeType = -1;
    float attributeMin = -1e10f;
    float attributeMax = 1e10f;
};

// A key that is absent keeps the default; one that is present must fit.
template <class T>
bool ReadOptional(const Json::Value& object, const char* key, T& out) {
    const Json::Value* member = JsonRead::Member(object, key);
    return !member || JsonRead::Get(*member, out);
}

// Empty when the member can be used, else why it is skipped.
std::string ReadTableVariable(const Json::Value& member, TableVariable& v) {
    if (!member.isObject()) return "not an object";
    if (!JsonRead::Read(member, "name", v.name) || v.name.empty()) return "no \"name\" string";
    if (!JsonRead::Read(member, "btype", v.type) || v.type < 0 || v.type >= UniformType_Count)
        return "no \"btype\" between 0 and 15";
    const bool fits = ReadOptional(member, "ktype", v.semantic) && ReadOptional(member, "flags", v.flags) &&
                      ReadOptional(member, "icount", v.count) && ReadOptional(member, "varname", v.variableName) &&
                      ReadOptional(member, "attrname", v.attributeName) &&
                      ReadOptional(member, "attrtype", v.attributeType) &&
                      ReadOptional(member, "attrfmin", v.attributeMin) &&
                      ReadOptional(member, "attrfmax", v.attributeMax);
    if (!fits) return "a value of the wrong type";
    if (v.semantic < 0 || v.semantic > UniformSemantic_Last) return "\"ktype\" out of range";
    if (v.count < 1) return "\"icount\" below 1";
    return {};
}

} // namespace

void shShader::LoadShaderFinalVariables(int stage) {
    if (stage < 0 || stage >= SHADER_ID_Count) return;
    const std::string path = stages[static_cast<size_t>(stage)].path + ".json";
    std::string text;
    if (!FileSystem::Get().ReadFileToString(path, text)) return;

    Json::Value root;
    std::string error;
    if (!JsonRead::Parse(WithoutCarriageReturns(text), root, &error)) {
        Log::Get().Print("[Shader] %s: variable table skipped, not JSON: %s\n", path.c_str(), error.c_str());
        return;
    }
    if (!root.isArray()) {
        Log::Get().Print("[Shader] %s: variable table skipped, not an array\n", path.c_str());
        return;
    }
    for (Json::ArrayIndex i = 0; i < root.size(); ++i) {
        TableVariable v;
        const std::string problem = ReadTableVariable(root[i], v);
        if (!problem.empty()) {
            Log::Get().Print("[Shader] %s: variable %u skipped, %s\n", path.c_str(), i, problem.c_str());
            continue;
        }
        const size_t before = uniforms.size();
        const int index = RegisterUniform(v.name, v.type, v.semantic, v.flags, v.count, v.variableName.c_str());
        if (index >= 0 && uniforms.size() > before)
            CreateUniformAttributes(index, v.attributeType, v.attributeName, v.attributeMin, v.attributeMax);
    }
}
