/*
 * Steps one unlocked 32-bit state shared by all callers.
 */
#include "platform/RuntimeRandom.h"

#include <cstdint>

namespace platform {
namespace {
uint32_t state = 1;
}

int RuntimeRand() {
    state = state * 214013u + 2531011u;
    // From state 1 the first step gives 2745024, which yields 41.
    return static_cast<int>((state >> 16) & 0x7fff);
}

void ResetRuntimeRand() { state = 1; }

} // namespace platform
