#pragma once
// A formula as its author writes it, turned into the text the parser reads
// (Formula.h). The parser knows neither implicit products nor word
// operators; this pass writes them out, so both compiling and listing the
// variables see the same text:
//
//   std::string text = platform::PrepareFormulaText("2x mod 3", isFunction); // "2*x % 3"
//
// - everything lower-cased;
// - each lone '=' doubled, so it compares where the parser would assign;
// - "and", "or", "xor" and "mod" spelled as the operators below ("not" is
//   a function and stays), and "&&" spelled as "and";
// - a '*' between a number and a name or '(' (2x, 3sin(x), 2(x)), between a
//   variable's name and '(' (x(1+x)), and between ')' and '(' ((a)(b)).
//   Blanks between the two do not matter. A function's name keeps its '('
//   (sin(x)), and a name is read whole: "sin" is never s*i*n.
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// The parser's spelling of the word operators. "or" is the parser's own
// "||"; the others are defined by the formula adapter. Binding, from the
// loosest: or, xor, and, then the comparisons; mod binds like * and /.
inline constexpr const char* kFormulaOrOperator = "||";
inline constexpr const char* kFormulaXorOperator = "~|";
inline constexpr const char* kFormulaAndOperator = "&";
inline constexpr const char* kFormulaModOperator = "%";

// The text lower-cased, as names are compared.
std::string LowerFormulaText(std::string_view text);
// Whether a lower-case name is one of the word operators.
bool IsFormulaWordOperator(std::string_view name);

std::string PrepareFormulaText(std::string_view text, const std::function<bool(std::string_view)>& isFunction);

} // namespace platform
