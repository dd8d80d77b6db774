#pragma once
// The grammar of SVG attribute values: numbers, lengths with units, colours,
// transform lists and the six-float affine transforms they build. Nothing here
// reports an error: what does not parse reads as 0 or is skipped. Every reader
// takes a zero-terminated text and never reads past its zero.
//
//   const char* s = "12.5mm";
//   SvgCoordinate c = SvgParseCoordinate(s);          // 12.5, unit mm
//   float px = SvgConvertToPixels(c, context, 0.0f, 100.0f);
#include <cstdint>

// Units of a length, in the order of their codes.
enum SvgUnits : uint8_t {
    SvgUnits_User = 0,
    SvgUnits_Px,
    SvgUnits_Pt,
    SvgUnits_Pc,
    SvgUnits_Mm,
    SvgUnits_Cm,
    SvgUnits_In,
    SvgUnits_Percent,
    SvgUnits_Em,
    SvgUnits_Ex,
};

struct SvgCoordinate {
    float value = 0.0f;
    uint8_t units = SvgUnits_User;
};

// What a length needs besides its own text.
struct SvgLengthContext {
    float dpi = 0.0f;
    float fontSize = 0.0f;
};

constexpr int kSvgNumberTokenChars = 63; // characters of a number token that count

// A number token: optional sign, digits, "." and digits, an exponent unless its
// letter starts the units "em" or "ex". Returns the character after the token
// (the token is consumed whole, even past its counted characters).
const char* SvgReadNumberToken(const char* s, char (&token)[kSvgNumberTokenChars + 1]);
// Converts a token in decimal, whatever the locale. A token without digits or
// with a zero mantissa is 0; the exponent saturates, so the result is finite
// or an infinity, never NaN.
double SvgConvertNumberToken(const char* token);
// Leading white space, then a token; `s` moves past it.
float SvgParseNumber(const char*& s);
// True for characters that start a number token.
bool SvgIsNumberStart(char c);
bool SvgIsSpace(char c);

// A number token and the unit that follows it.
SvgCoordinate SvgParseCoordinate(const char*& s);
// Pixels of a length: percentages are `origin` plus a share of `length`.
float SvgConvertToPixels(SvgCoordinate c, const SvgLengthContext& context, float origin, float length);

// "#rgb", "#rrggbb", "rgb(...)" or one of ten names; anything else is grey.
// The alpha byte is 0.
uint32_t SvgParseColor(const char* s);

// Six floats (a, b, c, d, e, f): x' = a x + c y + e, y' = b x + d y + f.
using SvgTransform = float[6];
void SvgSetIdentity(SvgTransform t);
// t becomes "t, then s" (points go through t first).
void SvgTransformThen(SvgTransform t, const SvgTransform s);
// t becomes "s, then t".
void SvgTransformAfter(SvgTransform t, const SvgTransform s);
// The inverse; a zero or non-finite determinant gives the identity.
void SvgInverse(SvgTransform inverse, const SvgTransform t);
void SvgApply(const SvgTransform t, float x, float y, float& outX, float& outY);
bool SvgIsFinite(const SvgTransform t);
// A transform list; entries act right to left on points, as SVG requires.
void SvgParseTransform(SvgTransform t, const char* s);

// A double stored as a float: values beyond the float range become infinities.
float SvgToFloat(double value);
