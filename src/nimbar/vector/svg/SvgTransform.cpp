// Six-float affine transforms and the transform lists of "transform" and
// "gradientTransform".
#include "nimbar/vector/svg/SvgValueSyntax.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float kPi = 3.1415927f;

float Radians(float degrees) { return degrees / 180.0f * kPi; }

void Set(SvgTransform t, float a, float b, float c, float d, float e, float f) {
    t[0] = a, t[1] = b, t[2] = c, t[3] = d, t[4] = e, t[5] = f;
}

struct TransformKind {
    const char* name;
    int maxArguments;
};
// The index of an entry is the `kind` that BuildEntry switches on, so both must keep the same
// order. No name is the start of another, so the search in SvgParseTransform finds the same entry
// in whatever order it looks.
constexpr TransformKind kKinds[] = {
    {"matrix", 6}, {"translate", 2}, {"scale", 2}, {"rotate", 3}, {"skewX", 1}, {"skewY", 1},
};

// The numbers between "(" and ")" after a transform's name; false when the
// entry is to be skipped. `s` moves past what was read.
bool ParseArguments(const char*& s, int maxArguments, float* args, int& count) {
    while (SvgIsSpace(*s)) ++s;
    // `s` stays on the unexpected character, and SvgParseTransform looks for the next name from
    // there.
    if (*s != '(') return false;
    ++s;
    count = 0;
    while (*s && *s != ')') {
        // Commas, spaces and stray characters are passed one by one. A number start always yields
        // a token of at least one character, so the loop moves on in either case.
        if (!SvgIsNumberStart(*s)) {
            ++s;
            continue;
        }
        const float value = SvgParseNumber(s);
        // Surplus numbers are counted but not stored: this protects `args` and lets the final
        // check refuse the entry, as for rotate(1 2 3 4) with its limit of 3.
        if (count < maxArguments) args[count] = value;
        ++count;
    }
    if (*s != ')') return false;
    ++s;
    return count > 0 && count <= maxArguments;
}

// The transform of one entry; false when its arguments do not fit it.
bool BuildEntry(int kind, const float* a, int count, SvgTransform t) {
    switch (kind) {
    case 0:
        // A matrix has no defaults, unlike the other kinds, which fill in what is absent: scale(2)
        // scales both axes, translate(5) leaves y alone.
        if (count < 6) return false;
        Set(t, a[0], a[1], a[2], a[3], a[4], a[5]);
        return true;
    case 1: Set(t, 1, 0, 0, 1, a[0], count > 1 ? a[1] : 0.0f); return true;
    case 2: Set(t, a[0], 0, 0, count > 1 ? a[1] : a[0], 0, 0); return true;
    case 3: {
        // For rotate(90, 10, 0) the point (20, 0) moves to (10, 0), turns to (0, 10) and comes
        // back as (10, 10).
        const float cs = std::cos(Radians(a[0])), sn = std::sin(Radians(a[0]));
        const float cx = count > 1 ? a[1] : 0.0f, cy = count > 2 ? a[2] : 0.0f;
        // Rotation about (cx, cy): move there to the origin, turn, move back.
        Set(t, 1, 0, 0, 1, -cx, -cy);
        SvgTransform turn;
        Set(turn, cs, sn, -sn, cs, 0, 0);
        SvgTransformThen(t, turn);
        SvgTransform back;
        Set(back, 1, 0, 0, 1, cx, cy);
        SvgTransformThen(t, back);
        return true;
    }
    // With skewX(45) the tangent is 1, so (0, 10) moves to (10, 10).
    case 4: Set(t, 1, 0, std::tan(Radians(a[0])), 1, 0, 0); return true;
    default: Set(t, 1, std::tan(Radians(a[0])), 0, 1, 0, 0); return true;
    }
}

} // namespace

void SvgSetIdentity(SvgTransform t) { Set(t, 1, 0, 0, 1, 0, 0); }

void SvgTransformThen(SvgTransform t, const SvgTransform s) {
    // These three are held back because the lines below still read the old t[0], t[2] and t[4].
    // `s` must be a different array from `t`, since `t` changes while `s` is still being read.
    const float a = t[0] * s[0] + t[1] * s[2];
    const float c = t[2] * s[0] + t[3] * s[2];
    const float e = t[4] * s[0] + t[5] * s[2] + s[4];
    t[1] = t[0] * s[1] + t[1] * s[3];
    t[3] = t[2] * s[1] + t[3] * s[3];
    t[5] = t[4] * s[1] + t[5] * s[3] + s[5];
    t[0] = a, t[2] = c, t[4] = e;
}

// SvgTransformThen writes into its first argument, so the product is built in a copy of `s` and
// then moved to `t`.
void SvgTransformAfter(SvgTransform t, const SvgTransform s) {
    SvgTransform first;
    std::memcpy(first, s, sizeof(first));
    SvgTransformThen(first, t);
    std::memcpy(t, first, sizeof(first));
}

bool SvgIsFinite(const SvgTransform t) {
    for (int i = 0; i < 6; ++i) {
        if (!std::isfinite(t[i])) return false;
    }
    return true;
}

void SvgInverse(SvgTransform inverse, const SvgTransform t) {
    // In double the products of two floats neither overflow nor vanish: a scale of 1e-30 has the
    // determinant 1e-60, which a float would hold as 0.
    const double det = static_cast<double>(t[0]) * t[3] - static_cast<double>(t[2]) * t[1];
    if (det == 0.0 || !std::isfinite(det) || !SvgIsFinite(t)) {
        SvgSetIdentity(inverse);
        return;
    }
    const double invDet = 1.0 / det;
    const double values[6] = {
        t[3] * invDet,
        -t[1] * invDet,
        -t[2] * invDet,
        t[0] * invDet,
        (static_cast<double>(t[2]) * t[5] - static_cast<double>(t[3]) * t[4]) * invDet,
        (static_cast<double>(t[1]) * t[4] - static_cast<double>(t[0]) * t[5]) * invDet,
    };
    for (int i = 0; i < 6; ++i) inverse[i] = SvgToFloat(values[i]);
    // A valid determinant can still have an inverse beyond the float range, as for a scale of
    // 1e-40.
    if (!SvgIsFinite(inverse)) SvgSetIdentity(inverse);
}

// The inputs are passed by value, so the outputs may be the same variables.
void SvgApply(const SvgTransform t, float x, float y, float& outX, float& outY) {
    outX = x * t[0] + y * t[2] + t[4];
    outY = x * t[1] + y * t[3] + t[5];
}

void SvgParseTransform(SvgTransform t, const char* s) {
    SvgSetIdentity(t);
    while (*s) {
        int kind = -1;
        // A name is matched at the current character; where none fits, the text is passed one
        // character at a time, which skips separators and unknown words.
        for (int k = 0; k < 6 && kind < 0; ++k) {
            const size_t length = std::strlen(kKinds[k].name);
            if (std::strncmp(s, kKinds[k].name, length) == 0) {
                kind = k;
                s += length;
            }
        }
        if (kind < 0) {
            ++s;
            continue;
        }
        float args[6] = {};
        int count = 0;
        SvgTransform entry;
        if (ParseArguments(s, kKinds[kind].maxArguments, args, count) && BuildEntry(kind, args, count, entry)) {
            // Later entries act on points first.
            SvgTransformAfter(t, entry);
        }
    }
}
