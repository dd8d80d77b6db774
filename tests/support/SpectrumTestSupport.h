#pragma once
// What the spectrum driver's tests share: SDL's silent audio driver for the
// driver's context, windows of test signals, their delivery through the audio
// layer's tap as a device would hand them over, and a reference spectrum.
#include "platform/audio/AudioTap.h"
#include "support/AudioTestSupport.h"

#include <cmath>
#include <cstdint>
#include <vector>

// The driver's context starts on SDL's "dummy" driver, whatever the environment says.
struct SpectrumTestAudio {
    ScopedEnvironment driver{"SDL_AUDIODRIVER", "dummy"};
};

// 512 samples of a sine of `cycles` cycles per window.
inline std::vector<float> Sine(int cycles, float amplitude) {
    std::vector<float> samples(512);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = amplitude * static_cast<float>(std::sin(2.0 * M_PI * cycles * static_cast<double>(i) / 512.0));
    return samples;
}

// Mono samples as one block of stereo frames (both channels alike) to every started tap.
inline void DeliverMono(const std::vector<float>& mono) {
    std::vector<float> frames;
    frames.reserve(mono.size() * 2);
    for (float s : mono) {
        frames.push_back(s);
        frames.push_back(s);
    }
    platform::AudioTap::Deliver(frames.data(), static_cast<uint32_t>(mono.size()));
}

// |X[b]| x 2 / 256 for b = 0 .. 255 of a 512-sample window, by the definition
// of the discrete Fourier transform, in double.
inline std::vector<float> ReferenceSpectrum(const std::vector<float>& window) {
    std::vector<float> bins(256);
    const size_t n = window.size();
    for (size_t b = 0; b < bins.size(); ++b) {
        double re = 0.0, im = 0.0;
        for (size_t i = 0; i < n; ++i) {
            const double angle = 2.0 * M_PI * static_cast<double>(b * i % n) / static_cast<double>(n);
            re += window[i] * std::cos(angle);
            im -= window[i] * std::sin(angle);
        }
        bins[b] = static_cast<float>(std::sqrt(re * re + im * im) * 2.0 / 256.0);
    }
    return bins;
}
