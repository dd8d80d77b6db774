/*
 * Stores a bare matrix and shifts angles by whole periods.
 */
#include "nimbar/core/rvTransform.h"

#include <cmath>

void rvTransform::SetMatrix(const glm::mat4& m, bool) { matrix = m; }

float WrapToRange(float v, float lo, float hi) {
    const float d = hi - lo;
    if (d == 0.0f) return lo;
    // WrapNear(350, 0) uses [-180, 180): floor(530 / 360) = 1, giving -10.
    return v - std::floor((v - lo) / d) * d;
}

float WrapNear(float angle, float previous) {
    if (!std::isfinite(previous)) return angle;
    return WrapToRange(angle, previous - 180.0f, previous + 180.0f);
}
