#include "platform/Formula.h"

#include <muParser.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <deque>
#include <exception>
#include <limits>
#include <set>

namespace platform {
namespace {

constexpr size_t kMaxNameLength = 100; // the parser refuses longer identifiers
constexpr double kPi = 3.14159265358979323846;

double Sgn(double v) { return v > 0.0 ? 1.0 : v < 0.0 ? -1.0 : 0.0; }
double Frac(double v) { return v - std::trunc(v); }
double Clamp(double lo, double v, double hi) { return v < lo ? lo : v > hi ? hi : v; }
double Remainder(double a, double b) { return std::fmod(a, b); }
double Power(double a, double b) { return std::pow(a, b); }
double Floor(double v) { return std::floor(v); }
double Ceil(double v) { return std::ceil(v); }
double Round(double v) { return std::round(v); } // halves away from zero
double Trunc(double v) { return std::trunc(v); }

// What the parser lacks of the formula language; the rest is its own.
void DefineFunctions(mu::Parser& parser) {
    parser.DefineFun("floor", &Floor);
    parser.DefineFun("ceil", &Ceil);
    parser.DefineFun("round", &Round);
    parser.DefineFun("trunc", &Trunc);
    parser.DefineFun("frac", &Frac);
    parser.DefineFun("pow", &Power);
    parser.DefineFun("clamp", &Clamp);
    parser.DefineFun("sgn", &Sgn);
    parser.DefineOprt("%", &Remainder, mu::prMUL_DIV, mu::oaLEFT, true);
}

struct NamedConstant {
    const char* name;
    double value;
};
const NamedConstant kConstants[] = {
    {"pi", kPi},
    {"epsilon", Formula::kEpsilon},
    {"inf", std::numeric_limits<double>::infinity()},
};

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

bool IsComparisonPart(std::string_view text, size_t i) {
    const char before = i > 0 ? text[i - 1] : '\0';
    const char after = i + 1 < text.size() ? text[i + 1] : '\0';
    return after == '=' || before == '=' || before == '<' || before == '>' || before == '!';
}

// The text as the parser reads it: lower-cased, and every '=' that is not
// part of ==, <=, >= or != doubled, so that it compares where the parser
// would assign (x+=1 becomes x+==1, which does not parse: nothing assigns).
std::string Prepare(std::string_view text) {
    const std::string lower = Lower(text);
    std::string prepared;
    prepared.reserve(lower.size());
    for (size_t i = 0; i < lower.size(); ++i) {
        prepared += lower[i];
        if (lower[i] == '=' && !IsComparisonPart(lower, i)) prepared += '=';
    }
    return prepared;
}

// Doubles beyond the float range become infinities (a plain conversion of
// them is undefined); NaN stays NaN.
float ToFloat(double value) {
    if (value > static_cast<double>(FLT_MAX)) return std::numeric_limits<float>::infinity();
    if (value < -static_cast<double>(FLT_MAX)) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

// Runs `step`; false when the parser (or anything else) threw.
template <class Step>
bool Guarded(Step step) {
    try {
        step();
        return true;
    } catch (const mu::ParserError&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

// Every function name of the language, lower-case.
const std::set<std::string>& FunctionNames() {
    static const std::set<std::string> names = [] {
        std::set<std::string> all;
        Guarded([&] {
            mu::Parser parser;
            DefineFunctions(parser);
            for (const auto& entry : parser.GetFunDef()) all.insert(entry.first);
        });
        return all;
    }();
    return names;
}

bool IsNameCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

} // namespace

struct Formula::Impl {
    // A bound float and the double the parser reads in its place; a deque
    // keeps each double where the parser was told it is.
    struct Binding {
        float* source;
        double value;
    };

    mu::Parser parser;
    std::deque<Binding> bindings;
};

Formula::Formula() : impl(std::make_unique<Impl>()) {
    // Should that fail, formulas that use the functions do not compile.
    Guarded([&] { DefineFunctions(impl->parser); });
}

Formula::~Formula() = default;

bool Formula::IsValidSymbol(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameLength) return false;
    if (!std::isalpha(static_cast<unsigned char>(name.front()))) return false;
    if (!std::all_of(name.begin(), name.end(), IsNameCharacter)) return false;
    return FunctionNames().count(Lower(name)) == 0;
}

bool Formula::IsVariable(std::string_view name) const { return impl->parser.GetVar().count(Lower(name)) != 0; }

bool Formula::IsDefined(std::string_view name) const {
    return IsVariable(name) || impl->parser.GetConst().count(Lower(name)) != 0;
}

bool Formula::AddVariable(std::string_view name, float* value) {
    // The parser would rebind a name given twice.
    if (!value || !IsValidSymbol(name) || IsDefined(name)) return false;
    Impl::Binding& binding = impl->bindings.emplace_back(Impl::Binding{value, 0.0});
    if (Guarded([&] { impl->parser.DefineVar(Lower(name), &binding.value); })) return true;
    impl->bindings.pop_back();
    return false;
}

bool Formula::AddConstants() {
    for (const NamedConstant& constant : kConstants) {
        if (IsDefined(constant.name)) return false;
        if (!Guarded([&] { impl->parser.DefineConst(constant.name, constant.value); })) return false;
    }
    return true;
}

bool Formula::Compile(std::string_view text) {
    compiled = false;
    const std::string prepared = Prepare(text);
    if (prepared.size() >= kMaxTextLength) return false;
    // Parsing is lazy: the first evaluation finds what SetExpr let through.
    compiled = Guarded([&] {
        impl->parser.SetExpr(prepared);
        CopyBoundValues();
        impl->parser.Eval();
    });
    return compiled;
}

float Formula::Evaluate() {
    double value = std::numeric_limits<double>::quiet_NaN();
    if (!compiled) return static_cast<float>(value);
    CopyBoundValues();
    // A compiled formula evaluates without throwing; the guard only keeps
    // anything unforeseen inside this class.
    Guarded([&] { value = impl->parser.Eval(); });
    return ToFloat(value);
}

void Formula::CopyBoundValues() {
    for (Impl::Binding& binding : impl->bindings) binding.value = *binding.source;
}

bool Formula::ListVariables(std::string_view text, std::vector<std::string>& names) {
    names.clear();
    const std::string prepared = Prepare(text);
    if (prepared.size() >= kMaxTextLength) return false;
    const bool listed = Guarded([&] {
        mu::Parser parser;
        DefineFunctions(parser);
        for (const NamedConstant& constant : kConstants) parser.DefineConst(constant.name, constant.value);
        parser.SetExpr(prepared);
        // Sorted and unique: the parser keeps them in a map by name.
        for (const auto& entry : parser.GetUsedVar()) names.push_back(entry.first);
    });
    if (!listed) names.clear();
    return listed;
}

} // namespace platform
