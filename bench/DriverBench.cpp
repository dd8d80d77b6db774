// One frame of driver work: 1000 wave and noise drivers (sine, triangle and
// noise in turn) applied to 1000 float attributes of one effect, against the
// same arithmetic written as a plain loop over plain parameter records that
// writes into a float array. Both use the same noise function, so the ratio
// is the cost of the driver machinery (virtual evaluation, the attribute's
// type dispatch and the write at its offset). Goal: at most 3.
#include "BenchRatio.h"
#include "ManyValuesEffect.h"

#include "nimbar/effects/framework/fxBase.h"
#include "nimbar/drivers/DriverKinds.h"
#include "nimbar/drivers/NoiseDriver.h"
#include "nimbar/drivers/SinusDriver.h"
#include "nimbar/drivers/TriangleDriver.h"

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kCount = fxManyValues::kCount;
constexpr float kFrameStep = 1.0f / 60.0f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kMin = -1.0f;
constexpr float kMax = 2.0f;

// Driver i: a sine, triangle or noise driver in turn, with its own period and phase.
const DriverType kKinds[] = {DriverType_Sinus, DriverType_Triangle, DriverType_Noise};
DriverType KindOf(int i) { return kKinds[i % 3]; }
float PeriodOf(int i) { return 0.5f + static_cast<float>(i % 7) * 0.25f; }
float PhaseOf(int i) { return static_cast<float>(i % 5) * 0.1f; }

std::unique_ptr<NoneDriver> MakeDriver(fxManyValues& effect, int i) {
    std::unique_ptr<NoneDriver> driver = fxBase::CreateDriver(&effect, KindOf(i), effect.Attribute(i));
    if (!driver) return nullptr;
    driver->_fMin = kMin;
    driver->_fMax = kMax;
    driver->_fPeriod = PeriodOf(i);
    driver->_fPhase = PhaseOf(i);
    if (auto* sinus = dynamic_cast<SinusDriver*>(driver.get())) {
        sinus->_Count = 2;
        sinus->_Period[0] = PeriodOf(i);
        sinus->_Period[1] = PeriodOf(i) * 0.5f;
        sinus->_Phase[0] = PhaseOf(i);
        sinus->_AmplitudeFactor[1] = 0.5f;
    }
    return driver;
}

void BM_DriversOnAttributes(benchmark::State& state) {
    fxManyValues effect;
    for (int i = 0; i < kCount; ++i) {
        std::unique_ptr<NoneDriver> driver = MakeDriver(effect, i);
        if (!driver) {
            state.SkipWithError("the driver factory made no driver (driver kinds not installed?)");
            return;
        }
        effect.AddDriver(std::move(driver));
    }
    for (auto _ : state) {
        effect.localTime += kFrameStep;
        effect.ApplyDrivers();
        benchmark::DoNotOptimize(effect.values);
    }
}

// The same parameters as plain data, and the same formulas inline.
struct PlainWave {
    DriverType kind;
    float period, phase;
    float periods[2], phases[2], amplitudes[2];
    float symmetry;
    int32_t octaves;
    float persistence;
};

float PlainValue(const PlainWave& w, float t) {
    const float half = (kMax - kMin) / 2.0f;
    const float middle = (kMin + kMax) / 2.0f;
    switch (w.kind) {
    case DriverType_Sinus: {
        float sum = 0.0f, weights = 0.0f;
        for (int k = 0; k < 2; ++k) {
            sum += std::sin(kTwoPi * (t / w.periods[k] + w.phases[k])) * w.amplitudes[k];
            weights += w.amplitudes[k];
        }
        return sum * half / weights + middle;
    }
    case DriverType_Triangle: {
        const float x = t / w.period + w.phase;
        const float f = x - std::floor(x);
        const float s = w.symmetry;
        return half * (s > f ? 2.0f * f / s - 1.0f : 1.0f - 2.0f * (f - s) / (1.0f - s)) + middle;
    }
    default: return half * FractalNoise1D(t / w.period + w.phase, w.octaves, w.persistence) + middle;
    }
}

void BM_PlainArithmetic(benchmark::State& state) {
    std::vector<PlainWave> waves;
    for (int i = 0; i < kCount; ++i)
        waves.push_back({KindOf(i), PeriodOf(i), PhaseOf(i), {PeriodOf(i), PeriodOf(i) * 0.5f}, {PhaseOf(i), 0.0f},
                         {1.0f, 0.5f}, 0.5f, 4, 0.5f});
    float values[kCount] = {};
    float t = 0.0f;
    for (auto _ : state) {
        t += kFrameStep;
        for (int i = 0; i < kCount; ++i) values[i] = PlainValue(waves[static_cast<size_t>(i)], t);
        benchmark::DoNotOptimize(values);
    }
}

BENCHMARK(BM_DriversOnAttributes);
BENCHMARK(BM_PlainArithmetic);

} // namespace

int main(int argc, char** argv) {
    InstallDriverKinds(); // as start-up does: the factory makes no driver of a kind not installed
    return RunAndPrintRatio(argc, argv, {{"BM_DriversOnAttributes", "BM_PlainArithmetic", 3.0}});
}
