#include "nimbar/render/shader/ShaderSource.h"

#include "nimbar/core/StringHelpers.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>

namespace {

// The icon font's log glyph (U+F118) in front of every rewritten log line.
constexpr const char* kLogLineMarker = "    \xEF\x84\x98 ";

bool IsOneOf(char c, const char* set) { return c != '\0' && std::strchr(set, c) != nullptr; }

} // namespace

bool StartsWithAt(const std::string& text, size_t at, const char* prefix) {
    return text.compare(at, std::strlen(prefix), prefix) == 0;
}

std::string WithoutCarriageReturns(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\r') out += c;
    return out;
}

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
    // Real pieces name the parameters as they like and often leave out `in`.
    if (FindMainImageSignature(cleaned) != std::string::npos) return ShaderSourceFormat::Shadertoy;
    return ShaderSourceFormat::None;
}

namespace {

// Moves `at` past `literal` when the text holds it there.
bool Skip(const std::string& text, size_t& at, const char* literal) {
    if (!StartsWithAt(text, at, literal)) return false;
    at += std::strlen(literal);
    return true;
}

// Moves `at` past a GLSL identifier when one starts there.
bool SkipIdentifier(const std::string& text, size_t& at) {
    auto isWordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    if (at >= text.size() || !isWordChar(text[at]) || std::isdigit(static_cast<unsigned char>(text[at]))) return false;
    while (at < text.size() && isWordChar(text[at])) ++at;
    return true;
}

} // namespace

size_t FindMainImageSignature(const std::string& cleaned) {
    static constexpr const char* kStart = "void mainImage(out vec4 ";
    for (size_t start = cleaned.find(kStart); start != std::string::npos; start = cleaned.find(kStart, start + 1)) {
        size_t at = start + std::strlen(kStart);
        if (!SkipIdentifier(cleaned, at) || !Skip(cleaned, at, ",")) continue;
        Skip(cleaned, at, "in ");
        if (Skip(cleaned, at, "vec2 ") && SkipIdentifier(cleaned, at) && Skip(cleaned, at, ")")) return start;
    }
    return std::string::npos;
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
// In 64 bits: a log may name any line a #line directive asked for.
std::string MapCompiledLine(const ShaderStage& stage, int64_t number) {
    const int64_t body = number - stage.headerLines - 1; // 0-based line of the body
    int64_t foldedLines = 0;
    for (const ShaderInclude& include : stage.includes) {
        const int64_t first = include.firstLine, end = first + include.lineCount;
        if (body >= first && body < end) return "[" + include.name + "] Line " + std::to_string(body - first + 1);
        if (end <= body) foldedLines += include.lineCount - 1;
    }
    return "Line " + std::to_string(body + 1 + stage.skippedLines - foldedLines);
}

// A line number that the compiled text does not have (a #line directive, or a
// garbled log) means nothing to the author's file; such a log line stays as it is.
bool IsCompiledLine(const ShaderStage& stage, int64_t number) {
    if (number < 1) return false;
    if (stage.finalText.empty()) return true; // not compiled yet: no bound known
    return number <= 1 + std::count(stage.finalText.begin(), stage.finalText.end(), '\n');
}

} // namespace

void FormatShaderLog(const ShaderStage& s, std::string& log) {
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
        const bool parsed = ParseParenthesisLogLine(line, number, tail) || ParseMesaLogLine(line, number, tail);
        if (parsed && IsCompiledLine(s, number))
            out += kLogLineMarker + MapCompiledLine(s, number) + tail;
        else
            out += line;
    }
    log = std::move(out);
}
