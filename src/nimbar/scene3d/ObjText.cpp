// The text routines the OBJ and MTL readers share: lines, words, pieces and numbers.
#include "nimbar/scene3d/ObjLoader.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool EndsLine(char c) { return c == '\n' || c == '\r'; }

// Like the other helpers here, it returns a view into the caller's text, valid only as long as
// that text.
std::string_view SkipBlanks(std::string_view text) {
    size_t at = 0;
    while (at < text.size() && IsBlank(text[at])) ++at;
    return text.substr(at);
}

std::string_view TrimEnd(std::string_view text) {
    size_t end = text.size();
    while (end > 0 && IsBlank(text[end - 1])) --end;
    return text.substr(0, end);
}

// Where a number starts: blanks and one '+' skipped.
std::string_view NumberStart(std::string_view piece) {
    piece = SkipBlanks(piece);
    // std::from_chars accepts a leading '-' but not a '+', so the plus has to go first.
    if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
    return piece;
}

// A literal too large or too small for a double: its exponent's sign tells which.
bool HasNegativeExponent(std::string_view number) {
    // "1e-400" gives true; "1e400" and a number without an exponent give false.
    const size_t e = number.find_first_of("eE");
    return e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-';
}

} // namespace

std::string_view ObjLoader::LeadingKeyword(std::string_view line) {
    line = SkipBlanks(line);
    size_t end = 0;
    while (end < line.size() && !IsBlank(line[end])) ++end;
    return line.substr(0, end);
}

// The keyword is measured after the leading blanks are gone, so its size is the offset of the
// rest: "  newmtl  my mat " gives "my mat".
std::string_view ObjLoader::LineArguments(std::string_view line) {
    line = SkipBlanks(line);
    const std::string_view keyword = LeadingKeyword(line);
    return TrimEnd(SkipBlanks(line.substr(keyword.size())));
}

std::vector<std::string_view> ObjLoader::SplitAt(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    // Leaving the loop when `start` reaches the end is what drops a piece after a trailing
    // separator: "1//3/" gives "1", "" and "3".
    while (start < text.size()) {
        const size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            break;
        }
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    return pieces;
}

void ObjLoader::ForEachLine(std::string_view bytes, const std::function<void(std::string_view line)>& visit) {
    // Without a zero byte find returns npos, and substr then takes the whole text.
    const std::string_view text = bytes.substr(0, bytes.find('\0'));
    size_t at = 0;
    // Each pass consumes at least one character, a blank, a line character or a line end, so the
    // loop finishes. A line of blanks only moves `at` forward and is not visited.
    while (at < text.size()) {
        while (at < text.size() && IsBlank(text[at])) ++at;
        size_t end = at;
        while (end < text.size() && !EndsLine(text[end])) ++end;
        const std::string_view line = TrimEnd(text.substr(at, end - at));
        while (end < text.size() && EndsLine(text[end])) ++end;
        at = end;
        if (!line.empty()) visit(line);
    }
}

float ObjLoader::ReadFloat(std::string_view piece) {
    const std::string_view number = NumberStart(piece);
    const char* end = number.data() + number.size();
    float value = 0.0f;
    // Parsing stops at the first character that does not belong to the number, so "2.5abc" reads
    // 2.5.
    const std::errc problem = std::from_chars(number.data(), end, value).ec;
    if (problem == std::errc::invalid_argument) return 0.0f;
    if (problem != std::errc::result_out_of_range) return value;
    // Beyond a float's range: a double tells a tiny value (rounding to 0)
    // from a huge one, and a literal beyond a double too has its exponent's sign.
    double wide = 0.0;
    if (std::from_chars(number.data(), end, wide).ec == std::errc{} &&
        std::abs(wide) <= static_cast<double>(std::numeric_limits<float>::max()))
        return static_cast<float>(wide);
    // from_chars leaves `wide` at 0 when the double overflows or underflows too, so the exponent
    // decides: "1e-400" gives 0 and "1e400" the largest float. "1e39" fits a double but not a
    // float, so `wide` is not 0 and it also gives the largest float.
    const bool tiny = std::abs(wide) == 0.0 && HasNegativeExponent(number);
    const float magnitude = tiny ? 0.0f : std::numeric_limits<float>::max();
    // front() is valid here: an empty piece has already returned as an invalid argument.
    return number.front() == '-' ? -magnitude : magnitude;
}

int32_t ObjLoader::ReadInt(std::string_view piece) {
    const std::string_view number = NumberStart(piece);
    int32_t value = 0;
    // Reading stops at the first non-digit, so "12.9" gives 12; "2147483648" is one beyond int32_t
    // and gives 0.
    return std::from_chars(number.data(), number.data() + number.size(), value).ec == std::errc{} ? value : 0;
}
