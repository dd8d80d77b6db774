#pragma once
// Driver type 2: a weighted sum of up to four sine waves, each with its own
// period and phase (the base "_fPeriod" and "_fPhase" are not used).
//
//   value = S x ((_fMax - _fMin) / 2) / W + (_fMin + _fMax) / 2
//   S = sum over the used waves of sin(2 pi (t / _Period[k] + _Phase[k])) x _AmplitudeFactor[k]
//   W = sum of their _AmplitudeFactor[k]
//
// "_Count" above 4 uses the four waves the driver holds. A count of 0 or
// less, or weights summing to 0, gives 0 / 0: not a number.
#include "nimbar/effects/framework/NoneDriver.h"

class SinusDriver : public NoneDriver {
public:
    static constexpr int kWaveCount = 4;

    // Registers "_Count", "_Period", "_Phase", "_AmplitudeFactor" in this order.
    SinusDriver(fxBase* effect, FxAttribute* attribute);

    bool Evaluate(float t, float& value) override;
    // The panel (SinusDriverPanel.cpp).
    void DrawEditor() override;

    int32_t _Count = 1;                                      // waves used, 1 to 4
    float _Period[kWaveCount] = {2.0f, 2.0f, 2.0f, 2.0f};    // seconds per cycle of each wave
    float _Phase[kWaveCount] = {0.0f, 0.0f, 0.0f, 0.0f};     // cycles
    float _AmplitudeFactor[kWaveCount] = {1.0f, 1.0f, 1.0f, 1.0f}; // weight of each wave

private:
    // The panel's "Random Values": for each of the four waves, with a fresh
    // runtime draw r in [0, 1) each, period 1 + 8r, phase r, weight 0.1 + 0.9r.
    void RandomizeWaves();
};
