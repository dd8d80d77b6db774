#pragma once
// Driver type 3: a triangle wave over the base period and phase.
//
//   x = t / _fPeriod + _fPhase,  f = x - floor(x),  s = _fSymmetry
//   w = 2f / s - 1 while f < s (rising from -1 to 1), else 1 - 2(f - s) / (1 - s)
//
// Symmetry 0.5 is a symmetric triangle, 0 a falling saw, 1 a rising saw.
#include "nimbar/effects/framework/NoneDriver.h"

class TriangleDriver : public NoneDriver {
public:
    // Registers "_fSymmetry".
    TriangleDriver(fxBase* effect, FxAttribute* attribute);

    bool Evaluate(float t, float& value) override;
    // The panel (TriangleDriverPanel.cpp).
    void DrawEditor() override;

    float _fSymmetry = 0.5f; // fraction of the cycle spent rising
};
