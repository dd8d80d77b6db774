#pragma once
// A formula over floats typed by an author, compiled once and evaluated many
// times, as the expression driver uses it.
//
//   float t = 0.0f, speed = 2.0f;                       // bound by address: keep them alive
//   platform::Formula formula;
//   formula.AddVariable("x", &t);
//   formula.AddConstants();                             // pi, epsilon, inf
//   formula.AddVariable("speed", &speed);
//   formula.Compile("sin(x*speed)");                    // false: Evaluate gives NaN
//   t = 0.5f;
//   float v = formula.Evaluate();                       // reads the bound floats now
//
//   std::vector<std::string> names;
//   platform::Formula::ListVariables("b*x+A", names);   // {"a", "b", "x"}
//
// The language: numbers, variables, + - * / ^ (power) % and mod (remainder),
// the comparisons == != < <= > >= (a lone = compares too; nothing assigns),
// || or, xor, && and (1 or 0; binding in this order from the loosest, all
// looser than the comparisons), c ? a : b, and the
// functions sin cos tan cot sec csc asin acos atan sinh cosh tanh asinh
// acosh atanh atan2 hypot log2 log10 log ln logn(x, base) exp sqrt
// root(x, n) abs sign sgn rint round roundn(x, decimals) floor ceil trunc
// frac pow(a, b) clamp(lo, v, hi) inrange(lo, v, hi) if(c, a, b) not erf
// ncdf sinc deg2rad rad2deg min max sum avg. Products may be implicit: 2x,
// 3sin(x), 2(x+1), x(1+x), (a)(b) (FormulaText.h). Case does not matter:
// texts and names are lower-cased. 1/0 is inf, 0/0 NaN; a result beyond the
// float range is +-inf. A text that the parser reads as kMaxTextLength
// characters or more (lone = doubled, products and word operators written
// out) does not compile.
//
// The work is done in double precision: each Evaluate copies the bound
// floats in and rounds the result to float. Nothing throws out of this class.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Formula {
public:
    static constexpr size_t kMaxTextLength = 20000;
    static constexpr float kEpsilon = 1e-6f; // the value of "epsilon"

    Formula();
    ~Formula();
    Formula(const Formula&) = delete;
    Formula& operator=(const Formula&) = delete;

    // A name a variable may have: a letter, then letters, digits or '_', at
    // most 100 characters, and no function's name.
    static bool IsValidSymbol(std::string_view name);
    // Whether this formula holds a variable or constant of that name (any case).
    bool IsDefined(std::string_view name) const;
    bool IsVariable(std::string_view name) const;

    // Binds `name` to the float at `value`; false (and nothing bound) when the
    // name is not valid or already defined.
    bool AddVariable(std::string_view name, float* value);
    // The constants pi, epsilon and inf, in this order, each only when the
    // one before went in; true when all three did.
    bool AddConstants();

    // Parses `text` against the names defined so far, evaluating it once (the
    // parser finds some faults only then). Define every name first.
    bool Compile(std::string_view text);
    bool IsCompiled() const { return compiled; }
    // Why the last Compile failed, in the parser's words; empty after a success.
    const std::string& GetError() const { return error; }
    // The value for the bound floats as they are now; NaN when not compiled.
    float Evaluate();

    // The identifiers `text` uses as variables, lower-cased, sorted, each
    // once; the constants and functions are not among them. False (and no
    // names) when the text does not parse.
    static bool ListVariables(std::string_view text, std::vector<std::string>& names);

private:
    void CopyBoundValues();

    struct Impl;
    std::unique_ptr<Impl> impl;
    bool compiled = false;
    std::string error;
};

} // namespace platform
