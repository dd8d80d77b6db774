#include "nimbar/drivers/NoiseDriver.h"

#include <algorithm>
#include <cmath>

namespace {

// The reference permutation of 0..255 of Perlin's improved noise.
constexpr uint8_t kPermutation[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

// A non-zero float reaches infinity after at most 277 doublings (from 2^-149
// to 2^128) and 0 stays 0, so every layer past this many adds exactly 0: the
// cap keeps any count's sum and stops a count like INT32_MAX from spinning.
constexpr int32_t kMaxOctaves = 300;

float Gradient(int hash, float d) {
    const float g = static_cast<float>((hash & 7) + 1) * d;
    return (hash & 8) ? -g : g;
}

float Falloff(float d) {
    const float s = 1.0f - d * d;
    const float s2 = s * s;
    return s2 * s2;
}

// One layer of 1-D simplex noise at a finite x.
float NoiseLayer(float x) {
    const float cell = std::floor(x);
    const float x0 = x - cell;
    const float x1 = x0 - 1.0f;
    // Only the cell's low 8 bits pick the hashes. Reducing modulo 256 first
    // (exact in float) keeps the conversion in range however far x has grown.
    const int32_t i = static_cast<int32_t>(std::fmod(cell, 256.0f));
    const int h0 = kPermutation[i & 255];
    const int h1 = kPermutation[(i + 1) & 255];
    return Falloff(x0) * Gradient(h0, x0) + Falloff(x1) * Gradient(h1, x1);
}

} // namespace

float FractalNoise1D(float x, int32_t octaves, float persistence) {
    const int32_t layers = octaves < 0 ? 0 : std::min(octaves, kMaxOctaves) + 1;
    float sum = 0.0f;
    float amplitude = 1.0f;
    // Once x is not finite (a period of 0, a NaN phase, or doubled past the
    // float range) it stays so: the remaining layers all contribute 0.
    for (int32_t layer = 0; layer < layers && std::isfinite(x); ++layer) {
        sum += NoiseLayer(x) * 0.45f * amplitude;
        amplitude *= persistence;
        x *= 2.0f;
    }
    return sum;
}

NoiseDriver::NoiseDriver(fxBase* effect, FxAttribute* attribute) : NoneDriver(effect, attribute) {
    AddInt("_nOctaves", &_nOctaves);
    AddFloat("_fPersistence", &_fPersistence);
    AddInt("_nFreezePerPeriod", &_nFreezePerPeriod);
    AddFloat("_fFreezeRatio", &_fFreezeRatio);
    AddInt("_iFreezeEasing", &_iFreezeEasing);
}

float NoiseDriver::EaseStep(float f) const {
    const float moving = 1.0f - _fFreezeRatio; // the part of the step spent moving
    switch (_iFreezeEasing) {
    case NoiseFreezeEasing_None: return f < moving ? 0.0f : 1.0f;
    case NoiseFreezeEasing_Linear: return f < moving ? f / moving : 1.0f;
    case NoiseFreezeEasing_Smoothstep: {
        const float q = f / moving;
        const float u = std::isnan(q) ? 0.0f : std::clamp(q, 0.0f, 1.0f);
        return (3.0f - 2.0f * u) * u * u;
    }
    case NoiseFreezeEasing_EaseOutBack: {
        const float u = f - 1.0f;
        return 1.0f + 2.70158f * u * u * u + 1.70158f * u * u;
    }
    default: return f;
    }
}

bool NoiseDriver::Evaluate(float t, float& value) {
    const float x = t / _fPeriod + _fPhase;
    float start = x; // where the held value is taken
    float next = 0.0f;
    float blend = 0.0f;
    if (_fFreezeRatio > 0.0f && _nFreezePerPeriod > 0) {
        const float steps = static_cast<float>(_nFreezePerPeriod);
        const float position = steps * x;
        const float step = std::floor(position);
        start = step / steps;
        next = start + 1.0f / steps;
        blend = EaseStep(position - step);
    }
    const float held = FractalNoise1D(start, _nOctaves, _fPersistence);
    // A blend that is not a number (a position that is not finite) holds the
    // step's value like a blend of 0, instead of turning the output into NaN.
    const float w = blend > 0.0f ? (FractalNoise1D(next, _nOctaves, _fPersistence) - held) * blend + held : held;
    value = MapToRange(w);
    return true;
}
