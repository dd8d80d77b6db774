// One spectrum driver's frame (Tick, then Evaluate of its band) against the
// same steps written plainly: the window copied under a lock, the same
// 512-point transform, the magnitudes, the three smoothing passes and the
// band's mean. The ratio is the cost of the driver around the transform.
// Goal: at most 1.3.
#include "BenchRatio.h"
#include "ManyValuesEffect.h"

#include "nimbar/drivers/FFTDriver.h"
#include "platform/RealFft.h"
#include "platform/audio/AudioTap.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// One window of a sine at bin 12, interleaved stereo.
std::vector<float> SineFrames() {
    std::vector<float> frames;
    for (int i = 0; i < 512; ++i) {
        const float s = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 12.0 * i / 512.0));
        frames.push_back(s);
        frames.push_back(s);
    }
    return frames;
}

void BM_SpectrumDriverFrame(benchmark::State& state) {
    fxManyValues effect;
    FFTDriver driver(&effect, effect.Attribute(0));
    if (!driver.IsCapturing()) {
        state.SkipWithError("the driver's capture did not start");
        return;
    }
    const std::vector<float> frames = SineFrames();
    platform::AudioTap::Deliver(frames.data(), 512);
    float value = 0.0f;
    for (auto _ : state) {
        driver.Tick();
        driver.Evaluate(0.0f, value);
        benchmark::DoNotOptimize(value);
    }
}

struct PlainSpectrum {
    std::mutex lock;
    float window[512] = {};
    float spectra[4][256] = {};
    platform::RealFft fft{512};
};

void BM_PlainSpectrumFrame(benchmark::State& state) {
    PlainSpectrum plain;
    const std::vector<float> frames = SineFrames();
    for (int i = 0; i < 512; ++i) plain.window[i] = frames[static_cast<size_t>(2 * i)];
    float value = 0.0f;
    for (auto _ : state) {
        float samples[512];
        {
            std::lock_guard guard(plain.lock);
            std::memcpy(samples, plain.window, sizeof(samples));
        }
        platform::RealFft::Bin bins[257];
        plain.fft.Forward(samples, bins);
        float(&s)[4][256] = plain.spectra;
        for (int b = 0; b < 256; ++b) s[0][b] = std::sqrt(bins[b].re * bins[b].re + bins[b].im * bins[b].im) * (2.0f / 256.0f);
        for (int b = 0; b < 256; ++b) {
            s[1][b] = 0.1f * s[0][b] + 0.9f * s[1][b];
            s[2][b] = 0.4f * s[0][b] + 0.6f * s[2][b];
            s[3][b] += s[2][b];
            if (s[3][b] > 1024.0f) s[3][b] -= 1024.0f;
        }
        float sum = 0.0f;
        for (int b = 10; b < 20; ++b) sum += s[0][b];
        value = sum / 10.0f;
        benchmark::DoNotOptimize(value);
    }
}

BENCHMARK(BM_SpectrumDriverFrame);
BENCHMARK(BM_PlainSpectrumFrame);

} // namespace

int main(int argc, char** argv) {
    // Without a sound card SDL needs a driver named; the silent one keeps pace.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return RunAndPrintRatio(argc, argv, {{"BM_SpectrumDriverFrame", "BM_PlainSpectrumFrame", 1.3}});
}
