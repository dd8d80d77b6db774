/*
 * Reads numbers and lengths from zero-terminated text and turns lengths into pixels. A number
 * takes two steps: SvgReadNumberToken copies its characters into a fixed buffer and finds its end,
 * then SvgConvertNumberToken computes a double from the copy, which SvgToFloat narrows.
 * SvgParseCoordinate adds the unit that follows directly, and SvgConvertToPixels applies it once
 * dpi, font size and reference length are known. No state is kept between calls; the position in
 * the text lives in the caller's pointer.
 */
#include "nimbar/vector/svg/SvgValueSyntax.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Exponents beyond this give 0 or an infinity for any mantissa of a token.
constexpr int kExponentLimit = 100000;

// 10^e applied in two halves, so that a small mantissa with a large exponent
// (1e-300 x 10^310) is not lost to an intermediate infinity.
double ScaleByPowerOfTen(double mantissa, int exponent) {
    if (exponent == 0) return mantissa; // most tokens: no powers to take
    const int half = exponent / 2;
    // The second power takes what the division left over, so odd exponents work too: 5 splits into
    // 2 and 3, -5 into -2 and -3.
    return mantissa * std::pow(10.0, half) * std::pow(10.0, exponent - half);
}

struct UnitName {
    const char* name;
    SvgUnits units;
};
constexpr UnitName kUnitNames[] = {
    {"px", SvgUnits_Px}, {"pt", SvgUnits_Pt}, {"pc", SvgUnits_Pc}, {"mm", SvgUnits_Mm}, {"cm", SvgUnits_Cm},
    {"in", SvgUnits_In}, {"em", SvgUnits_Em}, {"ex", SvgUnits_Ex},
};

SvgUnits ParseUnits(const char* s) {
    if (s[0] == '%') return SvgUnits_Percent;
    // Also keeps the loop from looking past the end of the text.
    if (s[0] == 0 || s[1] == 0) return SvgUnits_User;
    for (const UnitName& unit : kUnitNames) {
        // The match needs lower case and no space before the unit; "12 px" and "12PX" both count
        // as user units.
        if (s[0] == unit.name[0] && s[1] == unit.name[1]) return unit.units;
    }
    return SvgUnits_User;
}

} // namespace

bool SvgIsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool SvgIsNumberStart(char c) { return IsDigit(c) || c == '+' || c == '-' || c == '.'; }

float SvgToFloat(double value) {
    // Casting a double beyond the float range is undefined in C++, so it is caught first. NaN
    // fails both tests and passes through.
    if (value > FLT_MAX) return INFINITY;
    if (value < -FLT_MAX) return -INFINITY;
    return static_cast<float>(value);
}

const char* SvgReadNumberToken(const char* s, char (&token)[kSvgNumberTokenChars + 1]) {
    int n = 0;
    // Characters beyond the limit are dropped while the scan goes on. `n` stops at 63, which
    // leaves room for the closing zero.
    auto take = [&](char c) {
        if (n < kSvgNumberTokenChars) token[n++] = c;
    };
    if (*s == '+' || *s == '-') take(*s++);
    while (IsDigit(*s)) take(*s++);
    if (*s == '.') {
        take(*s++);
        while (IsDigit(*s)) take(*s++);
    }
    // "1em" and "1ex" are lengths with units, not exponents.
    if ((*s == 'e' || *s == 'E') && s[1] != 'm' && s[1] != 'x') {
        take(*s++);
        if (*s == '+' || *s == '-') take(*s++);
        while (IsDigit(*s)) take(*s++);
    }
    token[n] = 0;
    return s;
}

double SvgConvertNumberToken(const char* s) {
    double sign = 1.0;
    if (*s == '+' || *s == '-') sign = (*s++ == '-') ? -1.0 : 1.0;
    double integer = 0.0;
    bool hasDigits = false;
    for (; IsDigit(*s); ++s, hasDigits = true) integer = integer * 10.0 + (*s - '0');
    double fraction = 0.0;
    if (*s == '.') {
        double numerator = 0.0, denominator = 1.0;
        for (++s; IsDigit(*s); ++s, hasDigits = true) {
            numerator = numerator * 10.0 + (*s - '0');
            denominator *= 10.0;
        }
        fraction = numerator / denominator;
    }
    // Covers a lone sign or dot, and an exponent without a number before it.
    if (!hasDigits) return 0.0;
    int exponent = 0;
    if (*s == 'e' || *s == 'E') {
        ++s;
        int exponentSign = 1;
        if (*s == '+' || *s == '-') exponentSign = (*s++ == '-') ? -1 : 1;
        for (; IsDigit(*s); ++s) {
            // Growth stops once the limit is reached, so the value stays below 1000000 and cannot
            // overflow an int.
            if (exponent < kExponentLimit) exponent = exponent * 10 + (*s - '0');
        }
        exponent *= exponentSign;
    }
    // For "12.5e1" this is 12 + 5 / 10 = 12.5, which the exponent then raises to 125.
    const double mantissa = integer + fraction;
    // A zero mantissa is 0 whatever the exponent (0 x 10^999 would be NaN).
    if (mantissa == 0.0) return 0.0;
    return sign * ScaleByPowerOfTen(mantissa, exponent);
}

float SvgParseNumber(const char*& s) {
    while (SvgIsSpace(*s)) ++s;
    char token[kSvgNumberTokenChars + 1];
    s = SvgReadNumberToken(s, token);
    return SvgToFloat(SvgConvertNumberToken(token));
}

SvgCoordinate SvgParseCoordinate(const char*& s) {
    SvgCoordinate c;
    c.value = SvgParseNumber(s);
    c.units = ParseUnits(s);
    return c;
}

// At 96 dpi, 12.5 mm is 12.5 / 25.4 * 96, about 47.2 pixels. User units and px are taken as pixels
// already.
float SvgConvertToPixels(SvgCoordinate c, const SvgLengthContext& context, float origin, float length) {
    switch (c.units) {
    case SvgUnits_Pt: return c.value / 72.0f * context.dpi;
    case SvgUnits_Pc: return c.value / 6.0f * context.dpi;
    case SvgUnits_Mm: return c.value / 25.4f * context.dpi;
    case SvgUnits_Cm: return c.value / 2.54f * context.dpi;
    case SvgUnits_In: return c.value * context.dpi;
    case SvgUnits_Percent: return origin + c.value / 100.0f * length;
    case SvgUnits_Em: return c.value * context.fontSize;
    case SvgUnits_Ex: return c.value * context.fontSize * 0.52f;
    default: return c.value;
    }
}
