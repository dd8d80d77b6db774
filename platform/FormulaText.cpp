/*
 * Rewrites a formula in one left-to-right pass over a lower-cased copy, so the parser receives
 * only spellings it can read. PrepareFormulaText makes the copy and hands it to Rewriter, whose
 * Run picks a handler by the character at `at`; the handler appends to `out`, moves `at` on and
 * records in `before` what it just wrote. That record alone decides whether a '*' goes in. The
 * word operator table serves both the rewriting and IsFormulaWordOperator, so the two agree on
 * which names are operators.
 */
#include "platform/FormulaText.h"

#include <cctype>

namespace platform {
namespace {

struct WordOperator {
    std::string_view word;
    const char* symbol;
};
constexpr WordOperator kWordOperators[] = {
    {"and", kFormulaAndOperator},
    {"or", kFormulaOrOperator},
    {"xor", kFormulaXorOperator},
    {"mod", kFormulaModOperator},
};

const char* WordOperatorSymbol(std::string_view name) {
    for (const WordOperator& op : kWordOperators)
        if (op.word == name) return op.symbol;
    return nullptr;
}

// What the text held last before the current position, blanks skipped: it
// decides whether a name or '(' continues a product.
enum class Before { Nothing, Number, Variable, Function, Close, Other };

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsNameCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

size_t SkipDigits(std::string_view text, size_t at) {
    while (at < text.size() && IsDigit(text[at])) ++at;
    return at;
}

// `at` must lie within the text. A '.' counts only with a digit after it, so .5 is a number while
// a lone '.' is copied as an ordinary character.
bool IsNumberStart(std::string_view text, size_t at) {
    return IsDigit(text[at]) || (text[at] == '.' && at + 1 < text.size() && IsDigit(text[at + 1]));
}

// 12, 1.5, .5, 2e3, 2.5e-3; an 'e' without digits after it is not part of
// the number (2e is 2 times e).
size_t NumberEnd(std::string_view text, size_t at) {
    at = SkipDigits(text, at);
    if (at < text.size() && text[at] == '.') at = SkipDigits(text, at + 1);
    if (at < text.size() && text[at] == 'e') {
        // Looks ahead without moving `at`, so a failed exponent gives the 'e' back: 2e+x ends
        // after the 2 and becomes 2*e+x, while 2e+3 is taken whole.
        size_t exponent = at + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
        if (exponent < text.size() && IsDigit(text[exponent])) at = SkipDigits(text, exponent);
    }
    return at;
}

size_t NameEnd(std::string_view text, size_t at) {
    while (at < text.size() && IsNameCharacter(text[at])) ++at;
    return at;
}

// Looks at the input, not at `out`, where a doubled '=' would already have changed the neighbours.
// '\0' stands for a neighbour past either end.
bool IsComparisonPart(std::string_view text, size_t i) {
    const char before = i > 0 ? text[i - 1] : '\0';
    const char after = i + 1 < text.size() ? text[i + 1] : '\0';
    return after == '=' || before == '=' || before == '<' || before == '>' || before == '!';
}

class Rewriter {
public:
    Rewriter(std::string_view text, const std::function<bool(std::string_view)>& isFunction)
        : in(text), isFunction(isFunction) {
        out.reserve(text.size() + text.size() / 4);
    }

    std::string Run() {
        // Each branch moves `at` by at least one character, which ends the loop. Numbers are tried
        // before Character so that the '.' of .5 is not split off.
        while (at < in.size()) {
            if (IsBlank(in[at]))
                out += in[at++]; // blanks leave `before` as it was
            else if (IsNumberStart(in, at))
                Number();
            else if (IsNameStart(in[at]))
                Name();
            else
                Character();
        }
        return std::move(out);
    }

private:
    void Number() {
        const size_t end = NumberEnd(in, at);
        out.append(in, at, end - at);
        at = end;
        before = Before::Number;
    }

    void Name() {
        const size_t end = NameEnd(in, at);
        const std::string_view name = in.substr(at, end - at);
        at = end;
        // Tested before the product rule; otherwise "2 and x" would gain a '*' before the
        // operator.
        if (const char* symbol = WordOperatorSymbol(name)) {
            Operator(symbol, 0);
            return;
        }
        if (before == Before::Number) out += '*';
        out += name;
        before = isFunction(name) ? Before::Function : Before::Variable;
    }

    void Character() {
        const char c = in[at];
        if (in.compare(at, 2, "&&") == 0) {
            // The parser's own && binds as loosely as xor; as "and" it binds tighter.
            Operator(kFormulaAndOperator, 2);
            return;
        }
        // 2(x+1)(x) becomes 2*(x+1)*(x). After Function, Other or Nothing the '(' opens arguments
        // or a plain group and gets no '*'.
        if (c == '(' && (before == Before::Number || before == Before::Variable || before == Before::Close)) out += '*';
        out += c;
        if (c == '=' && !IsComparisonPart(in, at)) out += '=';
        ++at;
        before = c == ')' ? Before::Close : Before::Other;
    }

    // Blanks around it: the parser reads an operator as a run of operator characters.
    void Operator(const char* symbol, size_t skipped) {
        at += skipped;
        out += ' ';
        out += symbol;
        out += ' ';
        before = Before::Other;
    }

    // A view, like the reference below it: the text and the predicate must outlive the Rewriter.
    std::string_view in;
    const std::function<bool(std::string_view)>& isFunction;
    std::string out;
    size_t at = 0;
    Before before = Before::Nothing;
};

} // namespace

std::string LowerFormulaText(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

bool IsFormulaWordOperator(std::string_view name) { return WordOperatorSymbol(name) != nullptr; }

std::string PrepareFormulaText(std::string_view text, const std::function<bool(std::string_view)>& isFunction) {
    // Lower-casing comes first because the exponent 'e', the operator table and the function names
    // are all matched in lower case.
    const std::string lower = LowerFormulaText(text);
    return Rewriter(lower, isFunction).Run();
}

} // namespace platform
