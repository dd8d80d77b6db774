/*
 * Searches, trims and compares 8-bit strings and reads leading integers from C strings. The
 * trimming and replacing functions edit their argument in place, while the others leave the
 * caller's string alone. Both integer readers share one scanner that clamps in a wider type, and
 * they differ only in how they treat missing digits and out-of-range values.
 */
#include "nimbar/core/StringHelpers.h"

#include <climits>

int TrimLeadingBang(std::string& s) {
    const size_t n = s.find_first_not_of('!');
    // No other character found means s is empty or all '!', so everything goes.
    const size_t removed = n == std::string::npos ? s.size() : n;
    s.erase(0, removed);
    return static_cast<int>(removed);
}

bool ContainsPathChars(const std::string& s) { return s.find_first_of(".[]") != std::string::npos; }

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool EndsWith(const std::string& s, const std::string& suffix) {
    // The size test comes first because the unsigned subtraction would wrap for a longer suffix.
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool EndsWithNoCase(const std::string& s, const std::string& suffix) {
    if (s.size() < suffix.size()) return false;
    return EndsWith(ToLowerAscii(s), ToLowerAscii(suffix));
}

std::string ExtractParenthesized(const std::string& s) {
    const size_t open = s.find('(');
    if (open == std::string::npos) return {};
    // Nesting is not tracked: "f(g(x))" yields "g(x".
    const size_t close = s.find(')', open + 1);
    if (close == std::string::npos) return {};
    return s.substr(open + 1, close - open - 1);
}

int TruncateAtChar(std::string& s, char c) {
    const size_t at = s.find(c);
    if (at == std::string::npos) return 0;
    const int removed = static_cast<int>(s.size() - at);
    s.resize(at);
    return removed;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    // An empty pattern matches at every position, so the loop below would never end.
    if (from.empty()) return;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

char ToLowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string ToLowerAscii(std::string s) {
    for (char& c : s) c = ToLowerAscii(c);
    return s;
}

namespace {

// The leading decimal integer: whether it has digits, and its value, which
// stops one past the int range on either side.
struct LeadingInt {
    bool hasDigits = false;
    long long value = 0;
};

LeadingInt ScanLeadingInt(const char* text) {
    LeadingInt result;
    if (!text) return result;
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\f' || *text == '\v')
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    for (; *text >= '0' && *text <= '9'; ++text) {
        result.hasDigits = true;
        result.value = result.value * 10 + (*text - '0');
        // The limit leaves room for 2147483648, which negated is exactly INT_MIN. Anything larger
        // becomes 2147483649, out of range with either sign, and clamping after each digit keeps
        // long inputs from overflowing long long.
        if (result.value > static_cast<long long>(INT_MAX) + 1) result.value = static_cast<long long>(INT_MAX) + 2;
    }
    if (negative) result.value = -result.value;
    return result;
}

} // namespace

int ParseLeadingInt(const char* text) {
    const long long value = ScanLeadingInt(text).value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

bool TryParseLeadingInt(const char* text, int& value) {
    const LeadingInt scanned = ScanLeadingInt(text);
    // The digit flag tells "0" from "abc", which both scan as 0; trailing text is ignored, so
    // "12px" gives 12.
    if (!scanned.hasDigits || scanned.value > INT_MAX || scanned.value < INT_MIN) return false;
    value = static_cast<int>(scanned.value);
    return true;
}
