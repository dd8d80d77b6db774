#include "nimbar/drivers/SinusDriver.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kTwoPi = 6.2831855f; // 2 pi in single precision
} // namespace

SinusDriver::SinusDriver(fxBase* effect, FxAttribute* attribute) : NoneDriver(effect, attribute) {
    AddInt("_Count", &_Count);
    AddFloat("_Period", _Period, kWaveCount);
    AddFloat("_Phase", _Phase, kWaveCount);
    AddFloat("_AmplitudeFactor", _AmplitudeFactor, kWaveCount);
}

bool SinusDriver::Evaluate(float t, float& value) {
    // A loaded count may say more than the four waves the driver holds.
    const int count = std::min(_Count, static_cast<int32_t>(kWaveCount));
    float sum = 0.0f;
    float weights = 0.0f;
    for (int k = 0; k < count; ++k) {
        sum += std::sin(kTwoPi * (t / _Period[k] + _Phase[k])) * _AmplitudeFactor[k];
        weights += _AmplitudeFactor[k];
    }
    value = sum * ((_fMax - _fMin) / 2.0f) / weights + (_fMin + _fMax) / 2.0f;
    return true;
}
