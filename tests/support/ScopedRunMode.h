#pragma once
// The run mode for one scope; the one before afterwards.
//
//   const ScopedRunMode production(3);   // runModeBit = 8 until the scope ends
//   struct Fixture : ProductionRunMode {...};   // the same for the fixture's life
#include "nimbar/core/RunMode.h"

class ScopedRunMode {
public:
    explicit ScopedRunMode(int mode) : saved(runModeBit) { runModeBit = 1 << mode; }
    ~ScopedRunMode() { runModeBit = saved; }
    ScopedRunMode(const ScopedRunMode&) = delete;
    ScopedRunMode& operator=(const ScopedRunMode&) = delete;

private:
    int saved;
};

// The production's run mode (3), for fixtures that hold it as a base or member.
class ProductionRunMode : public ScopedRunMode {
public:
    ProductionRunMode() : ScopedRunMode(3) {}
};
