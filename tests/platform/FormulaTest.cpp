/*
 * Pins down the formula language: which texts compile, what they compute, and which names they may
 * use. A formula takes variables by address and constants first, then compiles a text, then
 * evaluates it as often as wanted, reading the bound floats anew at each evaluation. Tables of
 * cases drive most tests, with the small helpers below binding `x` and building very long or
 * deeply nested texts. Failure is checked as a state of its own: no exception, not-a-number as the
 * value, and an error text that the next good compile clears.
 */
#include "platform/Formula.h"

#include "support/NonFinite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// A formula of x (bound to `x`) with the constants, compiled from `text`.
struct BoundFormula {
    // Names go in before the text is compiled, because a text with an undefined name, such as
    // "y*x", is refused. The outcome is kept in `compiled` instead of being checked here, since
    // some tests expect a failure.
    explicit BoundFormula(const std::string& text) {
        EXPECT_TRUE(formula.AddVariable("x", &x));
        EXPECT_TRUE(formula.AddConstants());
        compiled = formula.Compile(text);
    }
    // The formula reads this float through its address, so a test may set it after compiling. The
    // 2 is what the expected values below count on unless a case sets another.
    float x = 2.0f;
    platform::Formula formula;
    bool compiled = false;
};

// "1+1+...+1": `length` characters (odd).
std::string LongSum(size_t length) {
    // Each round adds two characters, so LongSum(5) is "1+1+1" and the value is (length + 1) / 2.
    // An even length comes out one character short.
    std::string text = "1";
    while (text.size() + 2 <= length) text += "+1";
    return text;
}

// Nested(2, "x") is "((x))". At a depth of 9990 the text has 19981 characters, so it tests deep
// nesting while staying shorter than the longest sum that compiles below.
std::string Nested(int depth, const std::string& inner) {
    return std::string(static_cast<size_t>(depth), '(') + inner + std::string(static_cast<size_t>(depth), ')');
}

} // namespace

TEST(Formula, ComputesTheLanguageWithItsConstantsAndAddedFunctions) {
    struct Case {
        std::string text;
        float expected; // at x = 2
    };
    // Several cases settle points on which languages differ. Halves round away from zero (2.5 to
    // 3, -2.5 to -3), `frac` keeps the sign, and `%` takes the sign of its left side, so -7 % 3 is
    // -1. A single `=` compares, as `==` does, and gives 1 or 0. `clamp` takes the low bound, the
    // value and the high bound, in that order.
    for (const Case& c : std::initializer_list<Case>{
             {"sin(x)*0.5+1", std::sin(2.0f) * 0.5f + 1.0f},
             {"X*3", 6.0f},
             {"SIN(X)", std::sin(2.0f)},
             {"pi", 3.14159265f},
             {"Pi*x", 6.2831853f},
             {"epsilon", 1e-6f},
             {"inf", kInf},
             {"-inf", -kInf},
             {"floor(-1.5)", -2.0f},
             {"ceil(1.2)", 2.0f},
             {"round(2.5)", 3.0f},
             {"round(-2.5)", -3.0f},
             {"trunc(-1.7)", -1.0f},
             {"frac(-1.25)", -0.25f},
             {"pow(x,10)", 1024.0f},
             {"x^3", 8.0f},
             {"clamp(0,5,1)", 1.0f},
             {"clamp(0,-1,1)", 0.0f},
             {"clamp(0,x/4,1)", 0.5f},
             {"sgn(-3)", -1.0f},
             {"sgn(0)", 0.0f},
             {"sgn(x)", 1.0f},
             {"7 % 3", 1.0f},
             {"-7 % 3", -1.0f},
             {"2*7%4", 2.0f}, // as (2*7)%4: same rank as * and /, from the left
             {"1+7%4", 4.0f},
             {"x=2", 1.0f},
             {"x = 3", 0.0f},
             {"x==2", 1.0f},
             {"x<=2", 1.0f},
             {"x>=3", 0.0f},
             {"x!=2", 0.0f},
             {"x>1 ? 10 : 20", 10.0f},
             {"min(x,1)+max(x,5)", 6.0f},
             {"abs(sin(x*1+2))^2*3", std::pow(std::abs(std::sin(4.0f)), 2.0f) * 3.0f},
             {"1/0", kInf},
             {"-1/0", -kInf},
             {"1e300*1e300", kInf},  // beyond the double range
             {"1e39", kInf},         // beyond the float range only
             {"-1e39*x", -kInf},
             {"3.4e38", 3.4e38f},    // still a float
             {Nested(9990, "x"), 2.0f},
         }) {
        // Cut to 40 characters, since the nested case would fill the log with almost 20000.
        SCOPED_TRACE(c.text.substr(0, 40));
        BoundFormula f(c.text);
        EXPECT_TRUE(f.compiled);
        EXPECT_FLOAT_EQ(f.formula.Evaluate(), c.expected);
    }
    // Not-a-number equals nothing, itself included, so these cases cannot stand in the table
    // above. A text that fails to compile evaluates to it as well, which is why `compiled` is
    // checked too.
    for (const char* text : {"0/0", "sqrt(-1)", "inf-inf"}) {
        BoundFormula f(text);
        EXPECT_TRUE(f.compiled) << text;
        EXPECT_TRUE(std::isnan(f.formula.Evaluate())) << text;
    }
}

TEST(Formula, ComputesImplicitProductsWordOperatorsAndTheWiderFunctionSet) {
    const double pi = 3.14159265358979323846;
    struct Case {
        std::string text;
        float x;
        // NAN here means that the result must be not-a-number.
        double expected;
    };
    // Each case has its own x, as many results hinge on it. Logical operators give 1 or 0 and not
    // an operand: 0 or 2 is 1. `root` takes a real odd root of a negative number, so root(-8,3) is
    // -2, while an even one is not-a-number. `roundn` with negative places rounds before the
    // point: 1234 at -2 becomes 1200.
    for (const Case& c : std::initializer_list<Case>{
             // Implicit products: number and name or '(', variable and '(', ')' and '('.
             {"2x", 3, 6},
             {"2 x", 3, 6},
             {"2.5x^2", 2, 10}, // the power first
             {".5x", 4, 2},
             {"-2x", 3, -6},
             {"2e2x", 1, 200}, // 2e2 is a number
             {"2pi", 0, 2 * pi},
             {"3sin(x)", 1, 3 * std::sin(1.0)},
             {"3 sin(x)", 1, 3 * std::sin(1.0)},
             {"2(x+1)", 2, 6},
             {"x(1+x)", 2, 6},
             {"X (1+x)", 2, 6},
             {"pi(2)", 0, 2 * pi},
             {"(x+1)(x-1)", 3, 8},
             {"(x)(x)(x)", 2, 8},
             {"2x(x)", 3, 18},
             {"sin(x)(2)", 1, 2 * std::sin(1.0)},
             // if, the word operators and their binding.
             {"if(x<1,0,1)", 0.5f, 0},
             {"if(x<1,0,1)", 1.5f, 1},
             {"IF(x, 7, 8)", 0, 8},
             {"x mod 2", 5, 1},
             {"x MOD 2", -5, -1},
             {"1 + x mod 3 * 2", 7, 3}, // as 1 + ((7 % 3) * 2)
             {"x and 1", 2, 1},
             {"x and 0", 2, 0},
             {"x or 0", 0, 0},
             {"x or 2", 0, 1},
             {"x xor 1", 1, 0},
             {"x xor 1", 0, 1},
             {"x < 1 and x > -1", 0.5f, 1}, // comparisons bind tighter
             {"1 or 0 xor 1", 0, 1},        // as 1 or (0 xor 1)
             {"1 xor 1 and 0", 0, 1},       // as 1 xor (1 and 0)
             {"1 xor 1 && 0", 0, 1},        // && binds as "and" does
             {"x>0 || 0 xor 1", -1, 1},
             {"not(0)", 0, 1},
             {"not(x)", 3, 0},
             {"not(x and 0)", 3, 1},
             // The added functions.
             {"hypot(3,4)", 0, 5},
             {"hypot(x,x)", 1, std::sqrt(2.0)},
             {"deg2rad(180)", 0, pi},
             {"rad2deg(pi)", 0, 180},
             {"rad2deg(x)", 1, 180 / pi},
             {"logn(x,2)", 8, 3},
             {"logn(1000,10)", 0, 3},
             {"root(x,3)", 27, 3},
             {"root(x,3)", -8, -2},
             {"root(16,4)", 0, 2},
             {"root(x,2)", -4, NAN},
             {"erf(x)", 0.5f, std::erf(0.5)},
             {"erf(0)", 0, 0},
             {"sinc(x)", 0, 1},
             {"sinc(x)", 2, std::sin(2.0) / 2},
             {"inrange(0,x,1)", 0.5f, 1},
             {"inrange(0,x,1)", 0, 1},
             {"inrange(0,x,1)", 1, 1},
             {"inrange(0,x,1)", 1.5f, 0},
             {"inrange(0,x,1)", -0.5f, 0},
             {"roundn(x,2)", 1.23456f, 1.23},
             {"roundn(x,0)", 2.5f, 3},
             {"roundn(-2.345,1)", 0, -2.3},
             {"roundn(x,-2)", 1234, 1200},
             {"roundn(x,400)", 1.25f, 1.25}, // more places than a double holds
             {"cot(x)", 1, 1 / std::tan(1.0)},
             {"sec(x)", 1, 1 / std::cos(1.0)},
             {"csc(x)", 1, 1 / std::sin(1.0)},
             {"ncdf(0)", 0, 0.5},
             {"ncdf(x)", 1.959964f, 0.975},
             {"ncdf(x)", -1, 0.15865525393145707},
         }) {
        SCOPED_TRACE(c.text + " at x = " + std::to_string(c.x));
        BoundFormula f(c.text);
        // Set after compiling, which works because the value is read only when the formula is
        // evaluated.
        f.x = c.x;
        EXPECT_TRUE(f.compiled) << f.formula.GetError();
        const float value = f.formula.Evaluate();
        // The tolerance is a millionth, taken relative to expected values above 1 in size: 0.0012
        // for 1200, but 1e-6 for 0.5. Results come back as floats, so a fixed bound would be too
        // tight for the large ones.
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(value)) << value;
        else
            EXPECT_NEAR(value, c.expected, 1e-6 * std::max(1.0, std::fabs(c.expected)));
    }
}

TEST(Formula, TextsThatDoNotCompileGiveNotANumberWithoutThrowing) {
    // The refusals fall into groups: unfinished texts, undefined names, assignments, strings,
    // wrong argument counts, operators without an operand, and neighbours that form no product.
    // `not` needs its brackets, so "not 1" fails where "not(0)" compiles. The last texts test
    // sheer length.
    for (const std::string& text : std::initializer_list<std::string>{
             "", "   ", "sin(x", "x+", "y*x", "x+=1", "x:=1", "x==", "\"text\"", "sin(1,2)", "clamp(1,2)", "2 3", "x y",
             "if(1,2)", "x and", "mod 2", "not 1", "logn(8)", "sin x", "(x)y", "a(1)",
             "2e", // 2 times e, which is no name here
             "deg2rad(180)2", "x 2", // a number after ')' or a name is no product
             "band + order", // names, not "and" and "or": neither is defined
             LongSum(20001), LongSum(19999) + "=1", // the doubled = takes it to the limit
             std::string(50000, '('),
         }) {
        SCOPED_TRACE(text.substr(0, 40));
        BoundFormula f(text);
        EXPECT_FALSE(f.compiled);
        EXPECT_FALSE(f.formula.IsCompiled());
        EXPECT_TRUE(std::isnan(f.formula.Evaluate()));
        EXPECT_FALSE(f.formula.GetError().empty()) << "the parser's reason is kept";
        // An assignment that got through would show here: "x:=1" would leave 1 and "x+=1" would
        // leave 3.
        EXPECT_FLOAT_EQ(f.x, 2.0f) << "nothing assigns";
    }
    // Two different causes must give two different reasons: the length bound, and a text that
    // stops where an operand is due.
    EXPECT_NE(BoundFormula(LongSum(20001)).formula.GetError().find("too long"), std::string::npos);
    EXPECT_NE(BoundFormula("x+").formula.GetError().find("end of"), std::string::npos)
        << BoundFormula("x+").formula.GetError();
    // 19999 characters hold 10000 ones and 9999 plus signs, hence the value 10000.
    BoundFormula longest(LongSum(19999));
    EXPECT_TRUE(longest.compiled);
    EXPECT_FLOAT_EQ(longest.formula.Evaluate(), 10000.0f);
    // Compiling again replaces the text; a failure leaves nothing of the old one.
    EXPECT_FALSE(longest.formula.Compile("x+"));
    EXPECT_TRUE(std::isnan(longest.formula.Evaluate()));
    // The binding of x outlasts the failed compile: nothing is added again, and x + 1 is still 2 +
    // 1.
    EXPECT_TRUE(longest.formula.Compile("x+1"));
    EXPECT_FLOAT_EQ(longest.formula.Evaluate(), 3.0f);
    // A good compile also clears the reason left by the failed one.
    EXPECT_EQ(longest.formula.GetError(), "");
}

TEST(Formula, ReadsTheBoundFloatsAtEachEvaluation) {
    float t = 0.0f, a = 1.0f, b = 0.0f;
    platform::Formula formula;
    ASSERT_TRUE(formula.AddVariable("x", &t));
    ASSERT_TRUE(formula.AddVariable("A", &a)); // names are lower-cased
    ASSERT_TRUE(formula.AddVariable("b", &b));
    // Compiled once, outside the loop below, so new results can come only from the floats being
    // read again. The text uses other letter cases than the names were added with.
    ASSERT_TRUE(formula.Compile("a*x+B"));
    struct Case {
        float t, a, b, expected;
    };
    for (const Case& c : std::initializer_list<Case>{{0, 1, 0, 0}, {2, 1, 0, 2}, {2, 3, 0.5f, 6.5f}, {-1, 3, 0.5f, -2.5f}}) {
        t = c.t;
        a = c.a;
        b = c.b;
        EXPECT_FLOAT_EQ(formula.Evaluate(), c.expected) << c.t << " " << c.a << " " << c.b;
    }
    // 3e38 still fits a float, whose largest value is about 3.4e38. Ten times that fits a double
    // and becomes infinite only when the result is narrowed.
    t = 3.0e38f;
    a = 10.0f;
    EXPECT_EQ(formula.Evaluate(), kInf) << "computed in double, beyond the float range";
}

TEST(Formula, ListsTheVariablesOfATextLowerCasedSortedAndOnce) {
    struct Case {
        std::string text;
        bool listed;
        std::vector<std::string> names;
    };
    // Unlike compiling, listing needs no names added first: an unknown name is just what it
    // reports. Functions and constants are left out, and a text that does not parse returns false
    // with an empty list.
    for (const Case& c : std::initializer_list<Case>{
             {"b*x+a", true, {"a", "b", "x"}},
             {"Speed*x+SPEED", true, {"speed", "x"}},
             {"a*a+a", true, {"a"}},
             {"pi*x+epsilon-inf", true, {"x"}},
             {"sin(x)+clamp(lo,x,hi)", true, {"hi", "lo", "x"}},
             {"2+3", true, {}},
             // Products and word operators are written out before listing.
             {"a(1+x)", true, {"a", "x"}},
             {"2x+3sin(y)", true, {"x", "y"}},
             {"foo(2)", true, {"foo"}}, // not a function: a name times (2)
             {"x mod m and b or not(c)", true, {"b", "c", "m", "x"}},
             {"if(c,a,b)", true, {"a", "b", "c"}},
             {"band+order+xor1", true, {"band", "order", "xor1"}},
             {"sin(x", false, {}},
             {"a*x+", false, {}},
             {"", false, {}},
             {LongSum(20001), false, {}},
         }) {
        SCOPED_TRACE(c.text.substr(0, 40));
        // The old entry must be gone in each case, which shows that the list is replaced and not
        // added to, on failure as well.
        std::vector<std::string> names = {"stale"};
        EXPECT_EQ(platform::Formula::ListVariables(c.text, names), c.listed);
        EXPECT_EQ(names, c.names);
    }
}

TEST(Formula, TellsValidAndDefinedSymbols) {
    struct Case {
        std::string name;
        bool valid;
    };
    // A valid name starts with a letter, goes on with letters, digits or underscores, and has at
    // most 100 characters. Functions and word operators are reserved in either letter case, but
    // only as whole names, so "android" and "modulo" pass.
    for (const Case& c : std::initializer_list<Case>{
             {"a", true}, {"speed_2", true}, {"Speed", true}, {std::string(100, 'a'), true},
             {"", false}, {"2a", false}, {"_a", false}, {"a b", false}, {"a.b", false}, {"a-b", false},
             {"sin", false}, {"SIN", false}, {"clamp", false}, {"frac", false}, {std::string(101, 'a'), false},
             {"if", false}, {"not", false}, {"hypot", false}, {"ncdf", false}, {"and", false}, {"Mod", false},
             {"xor", false}, {"or", false}, {"android", true}, {"modulo", true},
         }) {
        EXPECT_EQ(platform::Formula::IsValidSymbol(c.name), c.valid) << c.name;
    }

    float x = 0.0f, other = 0.0f;
    platform::Formula formula;
    EXPECT_FALSE(formula.IsDefined("x"));
    EXPECT_TRUE(formula.AddVariable("x", &x));
    EXPECT_TRUE(formula.AddConstants());
    for (const char* name : {"x", "X", "pi", "PI", "epsilon", "inf"}) EXPECT_TRUE(formula.IsDefined(name)) << name;
    EXPECT_FALSE(formula.IsDefined("y"));
    // Constants count as defined but not as variables, so the two questions differ for "pi".
    EXPECT_TRUE(formula.IsVariable("x"));
    EXPECT_FALSE(formula.IsVariable("pi"));
    // A name goes in once: the first binding stays.
    EXPECT_FALSE(formula.AddVariable("X", &other));
    // Each refusal has its own cause: a constant's name, a function's name, a malformed name, and
    // a null address under a name that is still free.
    EXPECT_FALSE(formula.AddVariable("pi", &other));
    EXPECT_FALSE(formula.AddVariable("sin", &other));
    EXPECT_FALSE(formula.AddVariable("2a", &other));
    EXPECT_FALSE(formula.AddVariable("y", nullptr));
    // The constants are already in, so adding them again is refused like any other repeated name.
    EXPECT_FALSE(formula.AddConstants());
    ASSERT_TRUE(formula.Compile("x"));
    // The two floats get different values, so the result tells which one is bound: 5 for the
    // first, 7 had the refused "X" replaced it.
    x = 5.0f;
    other = 7.0f;
    EXPECT_FLOAT_EQ(formula.Evaluate(), 5.0f);
}
