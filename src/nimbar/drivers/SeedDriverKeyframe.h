#pragma once
// Driver type 8: key frames plus a remapped seed value:
// value = key-frame value (0 without one) + _fRemap[0] + (_fRemap[1] - _fRemap[0]) x s,
// s being the seed component's value (0 without a seed). It gives a value at
// any time, also without keys.
#include "nimbar/drivers/KeyFrameDriver.h"
#include "nimbar/drivers/SeedSource.h"

class SeedDriverKeyframe : public KeyFrameDriver {
public:
    // The key-frame keys, then "_sSeedName", "_iIndex" (run mode 2 only), "_fRemap[0]", "_fRemap[1]".
    SeedDriverKeyframe(fxBase* effect, FxAttribute* attribute);

    bool Evaluate(float t, float& value) override;
    // "Seed (Base) ", "Seed Remap ", the picker, then the key-frame rows under "Keys (Offset)".
    void DrawEditor() override;

    SeedSource seed;
};
