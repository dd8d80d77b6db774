#pragma once
// Driver type 9: 1 when the seed component's value s (0 without a seed) lies
// in [_fRemap[0], _fRemap[1]), else 0; an upper end of 1.0 includes 1.0.
#include "nimbar/drivers/SeedSource.h"
#include "nimbar/effects/framework/NoneDriver.h"

class SeedDriverRange : public NoneDriver {
public:
    // Registers "_sSeedName", "_iIndex" (run mode 2 only), "_fRemap[0]", "_fRemap[1]" after the base keys.
    SeedDriverRange(fxBase* effect, FxAttribute* attribute);

    bool Evaluate(float t, float& value) override;
    // "Seed: ", "True in range " and the picker.
    void DrawEditor() override;

    SeedSource seed;
};
