// Key-frame drivers.
//
// 1. One frame of key-frame work: 1000 key-frame drivers (Smoothstep and
//    Spline in turn, 64 keys each) applied to 1000 float attributes of one
//    effect, against the same search and interpolation written as plain code
//    over plain key arrays that writes into a float array. The ratio is the
//    cost of the driver machinery. Goal: at most 3.
// 2. One driver of 10, 100, 1000 and 10,000 keys 0.1 s apart, evaluated at
//    times 1/60 s apart sweeping its span: the key search must grow with the
//    logarithm of the key count. Goal: 10,000 keys at most 8 times 10 keys.
#include "BenchRatio.h"
#include "ManyValuesEffect.h"

#include "nimbar/drivers/KeyFrameDriver.h"
#include "nimbar/effects/framework/EffectTimeline.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kCount = fxManyValues::kCount;
constexpr int kKeysPerDriver = 64;
constexpr float kFrameStep = 1.0f / 60.0f;

// Driver i: Smoothstep or Spline in turn; its keys 10 to 40 ticks apart
// (60 ticks per second), with values of its own.
int32_t ModeOf(int i) { return i % 2 == 0 ? KeyFrameInterpolation_Smoothstep : KeyFrameInterpolation_Spline; }

std::vector<KeyRecord> KeysOf(int i, int count, int32_t gap) {
    std::vector<KeyRecord> keys;
    int32_t tick = 0;
    for (int k = 0; k < count; ++k) {
        keys.push_back({tick, static_cast<float>((i * 7 + k * 13) % 17) * 0.25f, static_cast<uint32_t>(k)});
        tick += gap > 0 ? gap : 10 + (i + k) % 31;
    }
    return keys;
}

// The sweep: t from 0 to the last key's time and round again.
float NextTime(float t, float span) {
    t += kFrameStep;
    return t > span ? 0.0f : t;
}

float SpanOf(const std::vector<KeyRecord>& keys) { return static_cast<float>(keys.back().tick) / ticksPerSecond; }

void BM_KeyFrameDriversOnAttributes(benchmark::State& state) {
    fxManyValues effect;
    float span = 0.0f;
    for (int i = 0; i < kCount; ++i) {
        auto driver = std::make_unique<KeyFrameDriver>(&effect, effect.Attribute(i));
        driver->_eInterpolation = ModeOf(i);
        driver->SetKeys(KeysOf(i, kKeysPerDriver, 0));
        span = std::max(span, SpanOf(driver->GetKeys()));
        effect.AddDriver(std::move(driver));
    }
    for (auto _ : state) {
        effect.localTime = NextTime(effect.localTime, span);
        effect.ApplyDrivers();
        benchmark::DoNotOptimize(effect.values);
    }
}

// The same keys as plain arrays, and the same rules inline.
struct PlainKeys {
    int32_t mode;
    std::vector<int32_t> ticks;
    std::vector<float> values;
};

float PlainSpline(const PlainKeys& k, size_t i, float l) {
    const size_t n = k.ticks.size();
    const float p1 = k.values[i - 1], p2 = k.values[i];
    float p0 = i >= 2 ? k.values[i - 2] : p1;
    if (i >= 2 && int64_t{k.ticks[i - 1]} - k.ticks[i - 2] < 2) p0 = p1 + (p1 - p2) / 2.0f;
    float p3 = i + 1 < n ? k.values[i + 1] : p2;
    if (i + 1 < n && int64_t{k.ticks[i + 1]} - k.ticks[i] < 2) p3 = p2 + (p2 - p1) / 2.0f;
    const float l2 = l * l, l3 = l2 * l;
    return 0.5f * ((-l3 + 2.0f * l2 - l) * p0 + (3.0f * l3 - 5.0f * l2 + 2.0f) * p1 + (-3.0f * l3 + 4.0f * l2 + l) * p2 +
                   (l3 - l2) * p3);
}

float PlainValue(const PlainKeys& k, float t) {
    const auto time = [](int32_t tick) { return static_cast<float>(tick) / ticksPerSecond; };
    if (t <= time(k.ticks.front())) return k.values.front();
    if (t >= time(k.ticks.back())) return k.values.back();
    const size_t i = static_cast<size_t>(
        std::upper_bound(k.ticks.begin(), k.ticks.end(), t, [&](float x, int32_t tick) { return x < time(tick); }) -
        k.ticks.begin());
    const int64_t span = int64_t{k.ticks[i]} - k.ticks[i - 1];
    if (span < 2) return k.values[i - 1];
    const float l = (t - time(k.ticks[i - 1])) / (static_cast<float>(span) / ticksPerSecond);
    if (k.mode == KeyFrameInterpolation_Spline) return PlainSpline(k, i, l);
    const float p = k.values[i - 1], q = k.values[i];
    return p + (q - p) * (3.0f - 2.0f * l) * l * l;
}

void BM_PlainKeyFrames(benchmark::State& state) {
    std::vector<PlainKeys> all;
    float span = 0.0f;
    for (int i = 0; i < kCount; ++i) {
        PlainKeys plain{ModeOf(i), {}, {}};
        for (const KeyRecord& key : KeysOf(i, kKeysPerDriver, 0)) {
            plain.ticks.push_back(key.tick);
            plain.values.push_back(key.value);
        }
        span = std::max(span, static_cast<float>(plain.ticks.back()) / ticksPerSecond);
        all.push_back(std::move(plain));
    }
    float values[kCount] = {};
    float t = 0.0f;
    for (auto _ : state) {
        t = NextTime(t, span);
        for (int i = 0; i < kCount; ++i) values[i] = PlainValue(all[static_cast<size_t>(i)], t);
        benchmark::DoNotOptimize(values);
    }
}

// One driver of `count` keys 6 ticks (0.1 s) apart.
void BM_OneDriver(benchmark::State& state, int count) {
    fxManyValues effect;
    KeyFrameDriver driver(&effect, effect.Attribute(0));
    driver._eInterpolation = KeyFrameInterpolation_Spline;
    driver.SetKeys(KeysOf(0, count, 6));
    const float span = SpanOf(driver.GetKeys());
    float t = 0.0f;
    float value = 0.0f;
    for (auto _ : state) {
        t = NextTime(t, span);
        benchmark::DoNotOptimize(driver.Evaluate(t, value));
        benchmark::DoNotOptimize(value);
    }
}

BENCHMARK(BM_KeyFrameDriversOnAttributes);
BENCHMARK(BM_PlainKeyFrames);
BENCHMARK_CAPTURE(BM_OneDriver, 10, 10);
BENCHMARK_CAPTURE(BM_OneDriver, 100, 100);
BENCHMARK_CAPTURE(BM_OneDriver, 1000, 1000);
BENCHMARK_CAPTURE(BM_OneDriver, 10000, 10000);

} // namespace

int main(int argc, char** argv) {
    return RunAndPrintRatio(argc, argv,
                            {{"BM_KeyFrameDriversOnAttributes", "BM_PlainKeyFrames", 3.0},
                             {"BM_OneDriver/10000", "BM_OneDriver/10", 8.0}});
}
