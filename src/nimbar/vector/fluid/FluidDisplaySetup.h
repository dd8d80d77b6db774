#pragma once
// Creation settings of a fluid display that a buffer effect attaches to its
// render buffer. Stored, loaded and saved with the effect; the fluid display
// copies them when it is created (FluidDisplay.h gives the target sizes).
#include "nimbar/vector/display/DisplayBase.h"
#include "nimbar/vector/display/DisplaySetup.h"

#include <cstdint>

class FluidDisplaySetup : public DisplaySetup {
public:
    bool IsEnabled() const override { return enabled != 0; }
    int GetKind() const override { return DisplayKind_Fluid; }

    uint8_t enabled = 0;              // a one-byte switch, as its attribute writes it
    float colorResolution = 1.0f;     // fraction of the buffer size, 0.01..1
    float simResolution = 0.125f;     // fraction of the buffer size, 0.01..1
    int32_t bloomIterations = 8;      // passes, 0..20
    float bloomResolution = 0.25f;    // fraction of the buffer size, 0..1
    float sunrayResolution = 0.25f;   // fraction of the buffer size, 0..1
};
