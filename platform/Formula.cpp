#include "platform/Formula.h"

#include "platform/FormulaFunctions.h"
#include "platform/FormulaText.h"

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

struct NamedConstant {
    const char* name;
    double value;
};
const NamedConstant kConstants[] = {
    {"pi", kPi},
    {"epsilon", Formula::kEpsilon},
    {"inf", std::numeric_limits<double>::infinity()},
};

// Doubles beyond the float range become infinities (a plain conversion of
// them is undefined); NaN stays NaN.
float ToFloat(double value) {
    if (value > static_cast<double>(FLT_MAX)) return std::numeric_limits<float>::infinity();
    if (value < -static_cast<double>(FLT_MAX)) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

// Runs `step`; false when the parser (or anything else) threw, with its
// message in `error` when one is given.
template <class Step>
bool Guarded(Step step, std::string* error = nullptr) {
    try {
        step();
        return true;
    } catch (const mu::ParserError& e) {
        if (error) *error = e.GetMsg();
    } catch (const std::exception& e) {
        if (error) *error = e.what();
    }
    return false;
}

// Every function name of the language, lower-case.
const std::set<std::string>& FunctionNames() {
    static const std::set<std::string> names = [] {
        std::set<std::string> all;
        Guarded([&] {
            mu::Parser parser;
            DefineFormulaFunctions(parser);
            for (const auto& entry : parser.GetFunDef()) all.insert(entry.first);
        });
        return all;
    }();
    return names;
}

bool IsFunction(std::string_view name) { return FunctionNames().count(std::string(name)) != 0; }

bool IsNameCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The text as the parser reads it (FormulaText.h); false, with the reason,
// when it is too long for the parser.
bool Prepare(std::string_view text, std::string& prepared, std::string& error) {
    prepared = PrepareFormulaText(text, &IsFunction);
    if (prepared.size() < Formula::kMaxTextLength) return true;
    error = "The formula is too long (" + std::to_string(prepared.size()) +
            " characters as the parser reads it, at most " + std::to_string(Formula::kMaxTextLength - 1) + ")";
    return false;
}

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
    Guarded([&] { DefineFormulaFunctions(impl->parser); });
}

Formula::~Formula() = default;

bool Formula::IsValidSymbol(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameLength) return false;
    if (!std::isalpha(static_cast<unsigned char>(name.front()))) return false;
    if (!std::all_of(name.begin(), name.end(), IsNameCharacter)) return false;
    const std::string lower = LowerFormulaText(name);
    return !IsFunction(lower) && !IsFormulaWordOperator(lower);
}

bool Formula::IsVariable(std::string_view name) const {
    return impl->parser.GetVar().count(LowerFormulaText(name)) != 0;
}

bool Formula::IsDefined(std::string_view name) const {
    return IsVariable(name) || impl->parser.GetConst().count(LowerFormulaText(name)) != 0;
}

bool Formula::AddVariable(std::string_view name, float* value) {
    // The parser would rebind a name given twice.
    if (!value || !IsValidSymbol(name) || IsDefined(name)) return false;
    Impl::Binding& binding = impl->bindings.emplace_back(Impl::Binding{value, 0.0});
    if (Guarded([&] { impl->parser.DefineVar(LowerFormulaText(name), &binding.value); })) return true;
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
    error.clear();
    std::string prepared;
    if (!Prepare(text, prepared, error)) return false;
    // Parsing is lazy: the first evaluation finds what SetExpr let through.
    compiled = Guarded(
        [&] {
            impl->parser.SetExpr(prepared);
            CopyBoundValues();
            impl->parser.Eval();
        },
        &error);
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
    std::string prepared, error;
    if (!Prepare(text, prepared, error)) return false;
    const bool listed = Guarded([&] {
        mu::Parser parser;
        DefineFormulaFunctions(parser);
        for (const NamedConstant& constant : kConstants) parser.DefineConst(constant.name, constant.value);
        parser.SetExpr(prepared);
        // Sorted and unique: the parser keeps them in a map by name.
        for (const auto& entry : parser.GetUsedVar()) names.push_back(entry.first);
    });
    if (!listed) names.clear();
    return listed;
}

} // namespace platform
