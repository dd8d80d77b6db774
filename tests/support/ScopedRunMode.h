#pragma once
// The run mode for one scope; the one before afterwards.
//
//   const ScopedRunMode production(3);   // runModeBit = 8 until the scope ends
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
