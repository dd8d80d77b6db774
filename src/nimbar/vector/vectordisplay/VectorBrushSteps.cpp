#include "nimbar/vector/vectordisplay/VectorBrushSteps.h"

#include "nimbar/vector/vectordisplay/VectorDisplayParams.h"

#include <cmath>

namespace {

// The largest fog distance 0.5 x (clip z + clip w) of a point in the box, and
// the size of the terms it adds (for the rounding the GPU adds on top).
struct FogDistance {
    float largest;
    float magnitude;
};

FogDistance GetLargestFogDistance(const VectorPointBounds& bounds, const glm::mat4& mvp) {
    // glm is column-major: mvp[column][row]; rows 2 and 3 give clip z and w.
    FogDistance d{0.5f * (mvp[3][2] + mvp[3][3]), 0.0f};
    d.magnitude = std::abs(d.largest);
    for (int axis = 0; axis < 3; ++axis) {
        const float k = 0.5f * (mvp[axis][2] + mvp[axis][3]);
        const float atLow = k * bounds.low[axis], atHigh = k * bounds.high[axis];
        d.largest += atLow > atHigh ? atLow : atHigh;
        d.magnitude += std::abs(atLow) > std::abs(atHigh) ? std::abs(atLow) : std::abs(atHigh);
    }
    return d;
}

bool IsFinite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

} // namespace

VectorPointBounds MeasureVectorPoints(std::span<const VectorVertex> points, int32_t depthLeavingFlags) {
    VectorPointBounds bounds;
    if (points.empty()) return bounds;
    bounds.low = bounds.high = points.front().position;
    for (const VectorVertex& point : points) {
        // glm::min and max would step over a NaN unseen.
        if ((point.flags & depthLeavingFlags) || !IsFinite(point.position)) return {};
        bounds.low = glm::min(bounds.low, point.position);
        bounds.high = glm::max(bounds.high, point.position);
    }
    bounds.bounded = true;
    return bounds;
}

bool CanFogReach(const VectorPointBounds& bounds, const glm::mat4& mvp, const VectorDisplayParams& params) {
    if (params.fogMask == FogMask_None) return false;
    const glm::vec2 range = params.fogZMinMax;
    // Outside these the fog stage's own arithmetic may not give 0 before Zmin.
    if (!bounds.bounded || !std::isfinite(range.x) || !std::isfinite(range.y) || !(range.x < range.y) ||
        !std::isfinite(params.fogPower))
        return true;
    const FogDistance d = GetLargestFogDistance(bounds, mvp);
    // A margin for the GPU's own rounding of the same sums.
    const float margin = 1e-5f * (d.magnitude + std::abs(range.x));
    return !(d.largest <= range.x - margin); // NaN included
}

int GetBrushSteps(const VectorDisplayParams& params, bool fogReaches) {
    return (params.colorGamma == 1.0f ? 0 : VectorBrushStep_Gamma) | (fogReaches ? VectorBrushStep_Fog : 0);
}

std::string GetBrushStepDefines(int steps) {
    std::string defines;
    if (!(steps & VectorBrushStep_Gamma)) defines += "#define VECTOR_BRUSH_NO_GAMMA\n";
    if (!(steps & VectorBrushStep_Fog)) defines += "#define VECTOR_BRUSH_NO_FOG\n";
    return defines;
}
