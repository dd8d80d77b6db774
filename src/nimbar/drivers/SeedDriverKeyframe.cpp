/*
 * Offsets the key-frame result by a seed value mapped into a range.
 */
#include "nimbar/drivers/SeedDriverKeyframe.h"

SeedDriverKeyframe::SeedDriverKeyframe(fxBase* effect_, FxAttribute* attribute_) : KeyFrameDriver(effect_, attribute_) {
    if (attribute) seed.Register(*this);
}

bool SeedDriverKeyframe::Evaluate(float t, float& value) {
    const float s = seed.GetSeedValue();
    float keyed = 0.0f;
    if (!KeyFrameDriver::Evaluate(t, keyed)) keyed = 0.0f;
    // With keyed 1, remap 2 to 6 and s 0.25: 1 + 2 + 4 x 0.25 = 4.
    value = keyed + seed._fRemap[0] + (seed._fRemap[1] - seed._fRemap[0]) * s;
    return true;
}
