#pragma once
// The process-wide "runtime" random generator: the classic C-runtime linear
// congruential generator, never seeded, so every platform and every run draws
// the same sequence. Callers scale by kRuntimeRandMax, never by RAND_MAX
// (which differs between C libraries).
namespace platform {

constexpr int kRuntimeRandMax = 32767;

int RuntimeRand(); // 0 .. kRuntimeRandMax

// Tests: back to the first value of the sequence.
void ResetRuntimeRand();

} // namespace platform
