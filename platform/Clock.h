#pragma once
// Time sources.
//
// GetTime: seconds of the frame clock (GLFW's timer). Tests hand in their own
// source with SetTimeSource so the main loop runs frame by frame without
// sleeping. GetCounter: a monotonic high-resolution tick count (unique ids,
// profiling), independent of the frame clock.
#include <cstdint>
#include <functional>

namespace platform {

double GetTime();
void SetTimeSource(std::function<double()> source); // empty: back to GLFW

uint64_t GetCounter();
uint64_t GetCounterFrequency(); // ticks per second

} // namespace platform
