/*
 * Turns brightness into a blur pass count and gain, without shared state.
 */
#include "nimbar/vector/vectordisplay/VectorGlow.h"

#include <cmath>

int GetGlowPassCount(float brightness) {
    if (!(brightness > 0.0f)) return 0;
    const float passes = std::ceil(brightness * 8.0f);
    return passes >= static_cast<float>(kMaxGlowPasses) ? kMaxGlowPasses : static_cast<int>(passes);
}

float GetGlowMultiplier(float brightness, int runModeBits) {
    const float b = brightness - 1.0f;
    if (runModeBits == 1) return b / 5.0f + 1.05f;
    // Brightness 0.5 gives -0.125 x 0.9 + 1.05 = 0.9375; 2 gives 1.25.
    return b * b * b * (brightness <= 1.0f ? 0.9f : 0.2f) + 1.05f;
}
