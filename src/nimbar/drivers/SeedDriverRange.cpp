/*
 * Turns a seed component into an on or off value that ignores time and follows only the seed and
 * the range.
 */
#include "nimbar/drivers/SeedDriverRange.h"

SeedDriverRange::SeedDriverRange(fxBase* effect_, FxAttribute* attribute_) : NoneDriver(effect_, attribute_) {
    if (attribute) seed.Register(*this);
}

bool SeedDriverRange::Evaluate(float, float& value) {
    const float s = seed.GetSeedValue();
    const float low = seed._fRemap[0], high = seed._fRemap[1];
    // With the range 0.5 to 1.0, s = 1.0 fails s < high but passes the last test; with 0.2 to 0.5,
    // s = 0.5 gives 0.
    const bool inside = s >= low && (s < high || (s == 1.0f && high == 1.0f));
    value = inside ? 1.0f : 0.0f;
    return true;
}
