/*
 * Serves times from a replaceable source, or from GLFW's timer while that is empty, and ticks from
 * the steady clock.
 */
#include "platform/Clock.h"

#include <GLFW/glfw3.h>

#include <chrono>

namespace platform {
namespace {
std::function<double()>& Source() {
    static std::function<double()> source;
    return source;
}
} // namespace

double GetTime() { return Source() ? Source()() : glfwGetTime(); }

void SetTimeSource(std::function<double()> source) { Source() = std::move(source); }

uint64_t GetCounter() {
    using Clock = std::chrono::steady_clock;
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count());
}

// Has to change together with the nanosecond unit in GetCounter.
uint64_t GetCounterFrequency() { return 1000000000ull; }

} // namespace platform
