#include "platform/FormulaFunctions.h"

#include "platform/FormulaText.h"

#include <muParser.h>

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Truth as the comparisons give it: 1 or 0; any number but 0 (NaN too) is true.
double Truth(bool value) { return value ? 1.0 : 0.0; }

double Sgn(double v) { return v > 0.0 ? 1.0 : v < 0.0 ? -1.0 : 0.0; }
double Frac(double v) { return v - std::trunc(v); }
double Floor(double v) { return std::floor(v); }
double Ceil(double v) { return std::ceil(v); }
double Round(double v) { return std::round(v); } // halves away from zero
double Trunc(double v) { return std::trunc(v); }
double Not(double v) { return Truth(v == 0.0); }
double Erf(double v) { return std::erf(v); }
double Sinc(double v) { return v == 0.0 ? 1.0 : std::sin(v) / v; }
double Cot(double v) { return 1.0 / std::tan(v); }
double Sec(double v) { return 1.0 / std::cos(v); }
double Csc(double v) { return 1.0 / std::sin(v); }
double DegToRad(double v) { return v * (kPi / 180.0); }
double RadToDeg(double v) { return v * (180.0 / kPi); }
// The standard normal distribution's cumulative probability.
double Ncdf(double v) { return 0.5 * std::erfc(-v / std::sqrt(2.0)); }

double Remainder(double a, double b) { return std::fmod(a, b); }
double Power(double a, double b) { return std::pow(a, b); }
double Hypot(double a, double b) { return std::hypot(a, b); }
double And(double a, double b) { return Truth(a != 0.0 && b != 0.0); }
double Xor(double a, double b) { return Truth((a != 0.0) != (b != 0.0)); }
double LogN(double v, double base) { return std::log(v) / std::log(base); }

// The n-th root; an odd whole n also takes the root of a negative number
// (root(-8, 3) = -2), as pow cannot.
double Root(double v, double n) {
    const bool oddWhole = std::trunc(n) == n && std::fmod(n, 2.0) != 0.0;
    if (v < 0.0 && oddWhole) return -std::pow(-v, 1.0 / n);
    return std::pow(v, 1.0 / n);
}

// Rounded to `decimals` places (negative: to tens, hundreds...), halves away
// from zero. Beyond the places a double holds the number stays as it is.
double RoundN(double v, double decimals) {
    const double scale = std::pow(10.0, std::trunc(std::clamp(decimals, -308.0, 308.0)));
    const double scaled = v * scale;
    if (std::isinf(scaled) && std::isfinite(v)) return v;
    return std::round(scaled) / scale;
}

double Clamp(double lo, double v, double hi) { return v < lo ? lo : v > hi ? hi : v; }
double If(double condition, double yes, double no) { return condition != 0.0 ? yes : no; }
double InRange(double lo, double v, double hi) { return Truth(lo <= v && v <= hi); }

template <class Function>
struct Named {
    const char* name;
    Function function;
};
using Unary = double (*)(double);
using Binary = double (*)(double, double);
using Ternary = double (*)(double, double, double);

const Named<Unary> kUnary[] = {
    {"floor", &Floor}, {"ceil", &Ceil},   {"round", &Round},       {"trunc", &Trunc},       {"frac", &Frac},
    {"sgn", &Sgn},     {"not", &Not},     {"erf", &Erf},           {"sinc", &Sinc},         {"cot", &Cot},
    {"sec", &Sec},     {"csc", &Csc},     {"deg2rad", &DegToRad},  {"rad2deg", &RadToDeg},  {"ncdf", &Ncdf},
};
const Named<Binary> kBinary[] = {
    {"pow", &Power}, {"hypot", &Hypot}, {"logn", &LogN}, {"root", &Root}, {"roundn", &RoundN},
};
const Named<Ternary> kTernary[] = {
    {"clamp", &Clamp},
    {"if", &If}, // both branches are computed; the condition picks one
    {"inrange", &InRange},
};

} // namespace

void DefineFormulaFunctions(mu::Parser& parser) {
    for (const auto& f : kUnary) parser.DefineFun(f.name, f.function);
    for (const auto& f : kBinary) parser.DefineFun(f.name, f.function);
    for (const auto& f : kTernary) parser.DefineFun(f.name, f.function);
    // "or" is the parser's own "||", the loosest; "xor" binds tighter and
    // "and" tighter still, all of them looser than the comparisons.
    static_assert(mu::prLOR < mu::prLAND && mu::prLAND < mu::prLOGIC && mu::prLOGIC < mu::prCMP);
    parser.DefineOprt(kFormulaXorOperator, &Xor, mu::prLAND, mu::oaLEFT, true);
    parser.DefineOprt(kFormulaAndOperator, &And, mu::prLOGIC, mu::oaLEFT, true);
    parser.DefineOprt(kFormulaModOperator, &Remainder, mu::prMUL_DIV, mu::oaLEFT, true);
}

} // namespace platform
