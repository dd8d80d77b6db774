#include "platform/Formula.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// A formula of x (bound to `x`) with the constants, compiled from `text`.
struct BoundFormula {
    explicit BoundFormula(const std::string& text) {
        EXPECT_TRUE(formula.AddVariable("x", &x));
        EXPECT_TRUE(formula.AddConstants());
        compiled = formula.Compile(text);
    }
    float x = 2.0f;
    platform::Formula formula;
    bool compiled = false;
};

// "1+1+...+1": `length` characters (odd).
std::string LongSum(size_t length) {
    std::string text = "1";
    while (text.size() + 2 <= length) text += "+1";
    return text;
}

std::string Nested(int depth, const std::string& inner) {
    return std::string(static_cast<size_t>(depth), '(') + inner + std::string(static_cast<size_t>(depth), ')');
}

} // namespace

TEST(Formula, ComputesTheLanguageWithItsConstantsAndAddedFunctions) {
    struct Case {
        std::string text;
        float expected; // at x = 2
    };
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
        SCOPED_TRACE(c.text.substr(0, 40));
        BoundFormula f(c.text);
        EXPECT_TRUE(f.compiled);
        EXPECT_FLOAT_EQ(f.formula.Evaluate(), c.expected);
    }
    for (const char* text : {"0/0", "sqrt(-1)", "inf-inf"}) {
        BoundFormula f(text);
        EXPECT_TRUE(f.compiled) << text;
        EXPECT_TRUE(std::isnan(f.formula.Evaluate())) << text;
    }
}

TEST(Formula, TextsThatDoNotCompileGiveNotANumberWithoutThrowing) {
    for (const std::string& text : std::initializer_list<std::string>{
             "", "   ", "sin(x", "x+", "y*x", "x+=1", "x:=1", "x==", "\"text\"", "sin(1,2)", "clamp(1,2)", "2x",
             LongSum(20001), LongSum(19999) + "=1", // the doubled = takes it to the limit
             std::string(50000, '('),
         }) {
        SCOPED_TRACE(text.substr(0, 40));
        BoundFormula f(text);
        EXPECT_FALSE(f.compiled);
        EXPECT_FALSE(f.formula.IsCompiled());
        EXPECT_TRUE(std::isnan(f.formula.Evaluate()));
        EXPECT_FLOAT_EQ(f.x, 2.0f) << "nothing assigns";
    }
    BoundFormula longest(LongSum(19999));
    EXPECT_TRUE(longest.compiled);
    EXPECT_FLOAT_EQ(longest.formula.Evaluate(), 10000.0f);
    // Compiling again replaces the text; a failure leaves nothing of the old one.
    EXPECT_FALSE(longest.formula.Compile("x+"));
    EXPECT_TRUE(std::isnan(longest.formula.Evaluate()));
    EXPECT_TRUE(longest.formula.Compile("x+1"));
    EXPECT_FLOAT_EQ(longest.formula.Evaluate(), 3.0f);
}

TEST(Formula, ReadsTheBoundFloatsAtEachEvaluation) {
    float t = 0.0f, a = 1.0f, b = 0.0f;
    platform::Formula formula;
    ASSERT_TRUE(formula.AddVariable("x", &t));
    ASSERT_TRUE(formula.AddVariable("A", &a)); // names are lower-cased
    ASSERT_TRUE(formula.AddVariable("b", &b));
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
    for (const Case& c : std::initializer_list<Case>{
             {"b*x+a", true, {"a", "b", "x"}},
             {"Speed*x+SPEED", true, {"speed", "x"}},
             {"a*a+a", true, {"a"}},
             {"pi*x+epsilon-inf", true, {"x"}},
             {"sin(x)+clamp(lo,x,hi)", true, {"hi", "lo", "x"}},
             {"2+3", true, {}},
             {"sin(x", false, {}},
             {"a*x+", false, {}},
             {"", false, {}},
             {LongSum(20001), false, {}},
         }) {
        SCOPED_TRACE(c.text.substr(0, 40));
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
    for (const Case& c : std::initializer_list<Case>{
             {"a", true}, {"speed_2", true}, {"Speed", true}, {std::string(100, 'a'), true},
             {"", false}, {"2a", false}, {"_a", false}, {"a b", false}, {"a.b", false}, {"a-b", false},
             {"sin", false}, {"SIN", false}, {"clamp", false}, {"frac", false}, {std::string(101, 'a'), false},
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
    EXPECT_TRUE(formula.IsVariable("x"));
    EXPECT_FALSE(formula.IsVariable("pi"));
    // A name goes in once: the first binding stays.
    EXPECT_FALSE(formula.AddVariable("X", &other));
    EXPECT_FALSE(formula.AddVariable("pi", &other));
    EXPECT_FALSE(formula.AddVariable("sin", &other));
    EXPECT_FALSE(formula.AddVariable("2a", &other));
    EXPECT_FALSE(formula.AddVariable("y", nullptr));
    EXPECT_FALSE(formula.AddConstants());
    ASSERT_TRUE(formula.Compile("x"));
    x = 5.0f;
    other = 7.0f;
    EXPECT_FLOAT_EQ(formula.Evaluate(), 5.0f);
}
