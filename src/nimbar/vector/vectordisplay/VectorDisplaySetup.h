#pragma once
// Creation settings of a vector display that a buffer effect attaches to its
// render buffer. The display keeps a copy; nothing reads it yet.
#include "nimbar/vector/display/DisplayBase.h"
#include "nimbar/vector/display/DisplaySetup.h"

#include <cstdint>

class VectorDisplaySetup : public DisplaySetup {
public:
    bool IsEnabled() const override { return enabled != 0; }
    int GetKind() const override { return DisplayKind_Vector; }

    uint8_t enabled = 0;
};
