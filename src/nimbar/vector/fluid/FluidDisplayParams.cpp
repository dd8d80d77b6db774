#include "nimbar/vector/fluid/FluidDisplayParams.h"

#include "nimbar/vector/display/DisplayBase.h"

#include <algorithm>
#include <cmath>

namespace {

// A value that is not finite takes the default's.
void KeepFinite(float& value, float fallback) {
    if (!std::isfinite(value)) value = fallback;
}

} // namespace

int FluidDisplayParams::GetKind() const { return DisplayKind_Fluid; }

void FluidDisplayParams::CopyFrom(const DisplayParams* other) {
    const auto* fluid = dynamic_cast<const FluidDisplayParams*>(other);
    *this = fluid ? *fluid : FluidDisplayParams{};
}

FluidDisplayParams FluidDisplayParams::GetSafe() const {
    const FluidDisplayParams defaults;
    FluidDisplayParams safe = *this;
    KeepFinite(safe.densityDiffusion, defaults.densityDiffusion);
    KeepFinite(safe.velocityDiffusion, defaults.velocityDiffusion);
    KeepFinite(safe.pressure, defaults.pressure);
    KeepFinite(safe.vorticity, defaults.vorticity);
    KeepFinite(safe.bloomIntensity, defaults.bloomIntensity);
    KeepFinite(safe.bloomThreshold, defaults.bloomThreshold);
    KeepFinite(safe.BloomKnee, defaults.BloomKnee);
    KeepFinite(safe.sunraysWeight, defaults.sunraysWeight);
    // A negative diffusion makes 1 + d x dt reach 0 (the dye divides by it);
    // a pressure above 1 grows without bound; a negative threshold or knee
    // makes the bloom's knee 0 or less, which it divides by.
    safe.densityDiffusion = std::max(safe.densityDiffusion, 0.0f);
    safe.velocityDiffusion = std::max(safe.velocityDiffusion, 0.0f);
    safe.pressure = std::clamp(safe.pressure, 0.0f, 1.0f);
    safe.bloomThreshold = std::max(safe.bloomThreshold, 0.0f);
    safe.BloomKnee = std::max(safe.BloomKnee, 0.0f);
    safe.pressureIterations = std::clamp(safe.pressureIterations, 0, kMaxPressureIterations);
    return safe;
}
