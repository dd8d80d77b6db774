#pragma once
// Driver type 4: fractal one-dimensional noise over the base period and
// phase, optionally frozen in steps.
//
//   x = t / _fPeriod + _fPhase
//   without stepping:  w = FractalNoise1D(x)
//   with stepping ("_fFreezeRatio" > 0 and "_nFreezePerPeriod" N > 0): each
//   cycle has N steps; the value holds the noise at the step's start and moves
//   to the noise at the next step's start by "_iFreezeEasing":
//     0 None: jumps once 1 - ratio of the step has passed
//     1 Linear, 2 Smoothstep: moves during the first 1 - ratio of the step
//     3 EaseOutBack: moves over the whole step and overshoots
//
// The noise is 0 at every integer position, so phase 0 at t = 0 gives the
// middle of the range.
#include "nimbar/effects/framework/NoneDriver.h"

// Sum of octaves + 1 layers of 1-D simplex noise (each scaled by 0.45), the
// amplitude multiplied by `persistence` and x doubled from layer to layer.
// A negative count sums no layers. Counts beyond the float range's reach are
// capped without changing the sum (see the source), and a layer at a
// position that is not finite contributes 0, so the result is finite and
// quick for any position and count.
float FractalNoise1D(float x, int32_t octaves, float persistence);

// Transitions between frozen steps ("_iFreezeEasing").
enum NoiseFreezeEasing : int32_t {
    NoiseFreezeEasing_None = 0,
    NoiseFreezeEasing_Linear = 1,
    NoiseFreezeEasing_Smoothstep = 2,
    NoiseFreezeEasing_EaseOutBack = 3,
};

class NoiseDriver : public NoneDriver {
public:
    // Registers "_nOctaves", "_fPersistence", "_nFreezePerPeriod",
    // "_fFreezeRatio", "_iFreezeEasing" in this order.
    NoiseDriver(fxBase* effect, FxAttribute* attribute);

    bool Evaluate(float t, float& value) override;
    // The panel (NoiseDriverPanel.cpp).
    void DrawEditor() override;

    int32_t _nOctaves = 4;          // octaves above the first
    float _fPersistence = 0.5f;     // amplitude factor from one octave to the next
    int32_t _nFreezePerPeriod = 10; // steps per cycle when freezing
    float _fFreezeRatio = 0.0f;     // fraction of each step spent frozen; 0: no freezing
    int32_t _iFreezeEasing = NoiseFreezeEasing_None;

private:
    // The blend 0..1 from the step's start value towards the next one, from
    // the position f inside the step.
    float EaseStep(float f) const;
};
