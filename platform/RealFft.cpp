/*
 * Runs a KISS FFT real-input plan built once in the constructor. Each transform lands in the
 * plan's own buffer and is then copied to the caller, so one object cannot serve two threads at
 * once.
 */
#include "platform/RealFft.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

namespace platform {

static_assert(sizeof(kiss_fft_cpx) == sizeof(RealFft::Bin) && std::is_trivially_copyable_v<kiss_fft_cpx>,
              "the library's bins are copied out bytewise");

struct RealFft::Plan {
    explicit Plan(int points) : config(kiss_fftr_alloc(points, 0, nullptr, nullptr)) {}
    ~Plan() { kiss_fftr_free(config); }
    Plan(const Plan&) = delete;
    Plan& operator=(const Plan&) = delete;

    kiss_fftr_cfg config;
    std::vector<kiss_fft_cpx> out;
};

// A refused size is stored as 0 points, for which GetBinCount() still gives 0 / 2 + 1 = 1 bin.
RealFft::RealFft(int points_) : points(points_ > 0 && points_ % 2 == 0 ? points_ : 0) {
    if (points == 0) return;
    plan = std::make_unique<Plan>(points);
    if (!plan->config) {
        plan.reset();
        return;
    }
    plan->out.resize(static_cast<size_t>(GetBinCount()));
}

RealFft::~RealFft() = default;

void RealFft::Forward(const float* samples, Bin* bins) {
    const size_t count = static_cast<size_t>(GetBinCount());
    if (!plan) {
        // After a failed allocation points keeps its size, so the full bin count is zeroed.
        std::fill(bins, bins + count, Bin{});
        return;
    }
    kiss_fftr(plan->config, samples, plan->out.data());
    std::memcpy(static_cast<void*>(bins), plan->out.data(), count * sizeof(Bin));
}

} // namespace platform
