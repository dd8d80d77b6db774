/*
 * Turns a stage's source in one of several shader forms into the text to compile. AssembleStage
 * cleans and recognizes the source, AssembleBody fills the buffer and extends the header, and the
 * header with the constant lines is then put in front. Uniforms declared or implied along the way
 * go into the uniform table. The stage's line counts and include records follow the text as it
 * moves, so each step that adds or removes lines must adjust them. Pre-assembled stages bypass the
 * header and can take their uniforms from a JSON table.
 */
#include "nimbar/render/shader/ShaderAssembler.h"

#include "nimbar/render/shader/ShaderSource.h"
#include "nimbar/core/FileSystem.h"
#include "nimbar/core/JsonRead.h"
#include "nimbar/core/Log.h"
#include "nimbar/core/StringHelpers.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kFormatUnknown =
    "ERROR: shader format unknown (not shadertoy, bonzomatic or veltrions shader).\n";

constexpr const char* kEngineUniforms = "uniform vec2 iResolution;\nuniform float iTime;\n";
// Must equal the number of newlines in the text above, as it is added to headerLines unchecked;
// the same goes for the Shadertoy pair below.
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


// The engine header form: skips "SHADER_HEADER" and the blank lines after it,
// moves leading directive lines (extensions, pragmas) into the header, and
// leaves #if, #define and #include lines in the body. Returns where the body starts.
size_t MoveLeadingDirectives(const std::string& cleaned, ShaderStage& stage, std::string& header) {
    // Counts on the text starting with the marker, which holds once the form is recognized as
    // EngineHeader.
    size_t at = std::strlen(kShaderHeaderMarker);
    while (at < cleaned.size() && (cleaned[at] == ' ' || cleaned[at] == '\n')) {
        if (cleaned[at] == '\n') ++stage.skippedLines;
        ++at;
    }
    auto staysInBody = [&cleaned](size_t p) {
        // Prefixes are enough here: "#if" also catches #ifdef and #ifndef.
        return StartsWithAt(cleaned, p, "#if") || StartsWithAt(cleaned, p, "#def") || StartsWithAt(cleaned, p, "#inc");
    };
    // The run ends at the first line that does not start with '#', so a blank line or an indented
    // directive stops it. For the marker, an empty line, one #extension line and then code,
    // skippedLines grows by 3 and headerLines by 1.
    while (at < cleaned.size() && cleaned[at] == '#' && !staysInBody(at)) {
        const size_t newline = cleaned.find('\n', at);
        const size_t end = newline == std::string::npos ? cleaned.size() : newline + 1;
        header.append(cleaned, at, end - at);
        // A directive that ends the source has no newline of its own; without this one the next
        // header text would run into it.
        if (newline == std::string::npos) header += '\n';
        ++stage.skippedLines;
        ++stage.headerLines;
        at = end;
    }
    // A position past the end would make the caller's assign throw.
    return std::min(at, cleaned.size());
}

// Replaces the first `marker` in `text` by `replacement`, padded with blanks
// to the marker's length, so that lines and columns stay where they were.
void OverwriteInPlace(std::string& text, const char* marker, const char* replacement) {
    const size_t at = text.find(marker);
    if (at == std::string::npos) return;
    // The replacement must not be longer than the marker, or resize cuts it off.
    std::string padded = replacement;
    padded.resize(std::strlen(marker), ' ');
    text.replace(at, padded.size(), padded);
}

// A mainImage of other parameter names stays as it is, called from a main
// after the last line: no line moves, and its parameters stay copies (the
// in-place rewrite would make them the stage's inputs and outputs).
void AppendMainCallingMainImage(std::string& text) {
    // Without the line break, a last line ending in a // comment would swallow the added main.
    if (!text.empty() && text.back() != '\n') text += '\n';
    text += "void main(){mainImage(fragColor,fragCoord);}";
}

// Turns the first two characters of the first `marker` into "//".
void CommentOutFirst(std::string& text, const char* marker) {
    // Overwrites two characters and inserts none, so "#version" becomes "//ersion" and the columns
    // stay put.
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
    if (!StartsWithAt(text, at, kInclude)) return false;
    const size_t nameStart = at + std::strlen(kInclude);
    // Stops at whichever comes first, so a newline before the closing quote rejects the line. For
    // #include "a.glsl" at position 0 the name starts at 10, the quote is at 16 and the length is
    // 6.
    const size_t close = text.find_first_of("\"\n", nameStart);
    if (close == std::string::npos || text[close] != '"') return false;
    include = {nameStart, close - nameStart};
    return true;
}

} // namespace

ShaderAssembler::ShaderAssembler(ShaderUniformTable& uniforms_, std::string& buffer_, std::string& errors_,
                                 bool fullDemo_)
    : uniforms(uniforms_), buffer(buffer_), errors(errors_), fullDemo(fullDemo_) {}

bool ShaderAssembler::AssembleStage(ShaderStage& s, int stage) {
    // Errors only grow during a build, so comparing lengths at the end tells whether this stage
    // added one, whatever earlier stages left there.
    const size_t errorsBefore = errors.size();

    buffer.clear();
    s.includes.clear();
    s.skippedLines = 0;
    // Counts the two lines of the header text below; a line added there must be counted here.
    s.headerLines = 2;
    std::string header = "#version 450 core\n#define VELTRIONS\n";
    if (fullDemo) {
        header += "#define FULL_DEMO\n";
        ++s.headerLines;
    }
    // A null source is treated as empty text.
    std::string cleaned = s.source ? s.source : "";
    CleanShaderSource(cleaned);
    s.format = RecognizeShaderSource(s.source, s.origin, cleaned);
    AssembleBody(s, stage, cleaned, header);

    if (buffer.empty() || s.format == ShaderSourceFormat::None) {
        errors += kFormatUnknown;
        return false;
    }
    // Comes after AssembleBody, so that the uniforms this stage has just registered are already in
    // the table.
    uniforms.UpdateConstants();
    // The header is empty only for a pre-assembled stage, whose text must stay exactly as it was
    // given.
    if (!header.empty()) {
        const std::vector<ShaderConstLine>& constLines = uniforms.GetConstLines();
        for (const ShaderConstLine& line : constLines) header += line.text;
        // Each entry counts as one line, so its text must hold exactly one newline. An engine
        // stage without leading directives and with three constants ends at 2 + 2 + 3 = 7, or 8
        // with FULL_DEMO.
        s.headerLines += static_cast<int>(constLines.size());
        buffer.insert(0, header);
    }
    return errors.size() == errorsBefore;
}

// The assembly buffer's text for the stage's form, and what goes into the header.
void ShaderAssembler::AssembleBody(ShaderStage& s, int stage, std::string& cleaned, std::string& header) {
    auto registerImplied = [this](const auto& table) {
        for (const ImpliedUniform& u : table) uniforms.Register(u.name, u.type, u.semantic, 0, 1, nullptr);
    };
    switch (s.format) {
    case ShaderSourceFormat::PreAssembled:
        buffer = s.source; // brings its own header; no constant lines either
        header.clear();
        s.headerLines = 0;
        // Only the fragment stage brings a variable table, so the file is looked for beside that
        // stage's path.
        if (stage == SHADER_ID_Fragment) LoadFinalVariables(s);
        break;
    case ShaderSourceFormat::EngineHeader:
        ReadEngineBody(s, stage, cleaned, header);
        // Goes after the directives moved up from the body, because GLSL wants #extension lines
        // ahead of any declaration. Being in the header and not in the buffer, these two uniforms
        // are not seen by Parse.
        header += kEngineUniforms;
        s.headerLines += kEngineUniformLines;
        break;
    case ShaderSourceFormat::Shadertoy:
        header += kShadertoyHeader;
        s.headerLines += kShadertoyHeaderLines;
        registerImplied(kShadertoyUniforms);
        // The exact signature can become main in place because the header declares fragCoord and
        // fragColor as the stage's input and output, so the body's names still resolve.
        if (cleaned.find(kShadertoyMainImage) != std::string::npos)
            OverwriteInPlace(cleaned, kShadertoyMainImage, "void main()");
        else
            AppendMainCallingMainImage(cleaned);
        buffer = std::move(cleaned);
        break;
    case ShaderSourceFormat::Bonzomatic:
        registerImplied(kBonzomaticUniforms);
        CommentOutFirst(cleaned, "#version"); // the header brings the version
        buffer = std::move(cleaned);
        break;
    case ShaderSourceFormat::Raw:
        // Takes the uncleaned source after the marker; no uniforms are registered for this form.
        buffer = s.source + std::strlen(kShaderRawMarker);
        break;
    case ShaderSourceFormat::None:
        break;
    }
}

// The engine form's body into the buffer, its includes expanded and its
// uniforms registered; its leading directives go to `header`.
void ShaderAssembler::ReadEngineBody(ShaderStage& s, int stage, const std::string& cleaned, std::string& header) {
    const size_t body = MoveLeadingDirectives(cleaned, s, header);
    buffer.assign(cleaned, body, std::string::npos);
    // Must run before Parse, so that uniforms declared in included files are registered too.
    ResolveIncludes(s);
    uniforms.Parse(buffer, stage);
}

// Registers the uniforms of an engine-form stage without assembling it, and does nothing for the
// other forms. It overwrites the assembly buffer, and a missing include still adds to the errors.
void ShaderAssembler::ParseStageUniforms(const ShaderStage& stage, int stageId) {
    ShaderStage scratch; // the stage's record is the build's to fill
    scratch.source = stage.source;
    scratch.origin = stage.origin;
    scratch.path = stage.path;
    std::string cleaned = stage.source ? stage.source : "";
    CleanShaderSource(cleaned);
    if (RecognizeShaderSource(stage.source, stage.origin, cleaned) != ShaderSourceFormat::EngineHeader) return;
    std::string header;
    ReadEngineBody(scratch, stageId, cleaned, header);
}

bool ShaderAssembler::ReadSourceFile(const std::string& path, std::string& text, std::string& buffer,
                                     std::string& errors) {
    // Both strings are put back after the read, so a failure shows only in the return value and in
    // the text.
    const std::string keptBuffer = buffer, keptErrors = errors;
    const bool read = FileSystem::Get().ReadFileToString(path, text);
    buffer = keptBuffer;
    errors = keptErrors;
    static constexpr const char kByteOrderMark[] = "\xEF\xBB\xBF";
    // The mark would otherwise stand before the first token of the shader or the JSON. compare
    // accepts a text shorter than three bytes, so an empty file passes through.
    if (text.compare(0, 3, kByteOrderMark) == 0) text.erase(0, 3);
    return read;
}

// Puts each included file's text in front of its directive, which becomes a comment. The scan
// looks at line starts only and does not evaluate #if, so an include in a disabled branch is read
// as well.
bool ShaderAssembler::ResolveIncludes(ShaderStage& s) {
    const size_t errorsBefore = errors.size();
    int line = 0;
    size_t lineStart = 0;
    while (lineStart < buffer.size()) {
        const size_t at = buffer.find_first_not_of(" \t", lineStart);
        IncludeLine include;
        if (at != std::string::npos && ParseIncludeLine(buffer, at, include)) {
            const std::string name = buffer.substr(include.nameStart, include.nameLength);
            std::string text;
            ReadSourceFile(name, text, buffer, errors);
            if (text.empty()) {
                // The directive stays in the buffer and the scan goes on, so one pass reports all
                // the missing files.
                errors += FormatString("ERROR: included file %s not found or empty\n", name.c_str());
            } else {
                const int lineCount = CleanShaderSource(text);
                // The record keeps the buffer line where the included text starts, counted from 0
                // with earlier includes already expanded, and how many lines it takes.
                s.includes.push_back({name, FileSystem::Get().ResolveDataPath(name), line, lineCount});
                // Done before the insert, which would shift the text and leave `at` pointing at
                // the wrong place.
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

// One entry of the table, preset to what an absent key leaves in place. The default attribute
// limits are wide enough to act as no limit.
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
    // The message spells out the range, so it has to change together with UniformType_Count.
    if (!JsonRead::Read(member, "btype", v.type) || v.type < 0 || v.type >= UniformType_Count)
        return "no \"btype\" between 0 and 15";
    // Reading stops at the first value that does not fit, leaving v partly filled; the caller must
    // drop it whenever a reason is returned.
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

void ShaderAssembler::LoadFinalVariables(const ShaderStage& stage) {
    const std::string path = stage.path + ".json";
    std::string text;
    // A table that cannot be read is passed over without a message, so the file is optional.
    if (ReadSourceFile(path, text, buffer, errors)) ReadFinalVariables(text, path);
}

// Problems here go to the log and not to the errors, so a bad table does not fail the stage. A
// file that is not a JSON array is dropped whole, while a bad entry costs only itself.
void ShaderAssembler::ReadFinalVariables(const std::string& text, const std::string& path) {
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
    // For [{"name":"a","btype":0},{"name":"b"}] the first entry is registered with count 1 and no
    // semantic, and the second is logged as having no btype.
    for (Json::ArrayIndex i = 0; i < root.size(); ++i) {
        TableVariable v;
        const std::string problem = ReadTableVariable(root[i], v);
        if (!problem.empty()) {
            Log::Get().Print("[Shader] %s: variable %u skipped, %s\n", path.c_str(), i, problem.c_str());
            continue;
        }
        // Register can return a valid index without the table growing, when the uniform was there
        // already; comparing sizes keeps attributes from being created for it a second time.
        const size_t before = uniforms.GetUniforms().size();
        const int index = uniforms.Register(v.name, v.type, v.semantic, v.flags, v.count, v.variableName.c_str());
        if (index >= 0 && uniforms.GetUniforms().size() > before)
            uniforms.CreateAttributes(index, v.attributeType, v.attributeName, v.attributeMin, v.attributeMax);
    }
}
