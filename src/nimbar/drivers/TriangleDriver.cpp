/*
 * Computes a triangle wave in steps: time becomes a position in the cycle, that becomes a height
 * from -1 to 1, and MapToRange turns the height into the value.
 */
#include "nimbar/drivers/TriangleDriver.h"

#include <cmath>

TriangleDriver::TriangleDriver(fxBase* effect, FxAttribute* attribute) : NoneDriver(effect, attribute) {
    AddFloat("_fSymmetry", &_fSymmetry);
}

bool TriangleDriver::Evaluate(float t, float& value) {
    const float x = t / _fPeriod + _fPhase;
    const float f = x - std::floor(x);
    const float s = _fSymmetry;
    // With s = 0.25, f = 0.125 gives 0 on the way up and f = 0.625 gives 0 on the way down. With s
    // = 0 the first test fails, so f / s is not computed.
    const float w = s > f ? 2.0f * f / s - 1.0f : 1.0f - 2.0f * (f - s) / (1.0f - s);
    value = MapToRange(w);
    return true;
}
