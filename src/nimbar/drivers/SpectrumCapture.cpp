#include "nimbar/drivers/SpectrumCapture.h"

#include "nimbar/core/Log.h"
#include "platform/RealFft.h"
#include "platform/audio/AudioContext.h"
#include "platform/audio/AudioTap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float kMagnitudeScale = 2.0f / 256.0f;

} // namespace

SpectrumCapture::SpectrumCapture() = default;

SpectrumCapture::~SpectrumCapture() {
    // The tap first: it waits for a running callback, which uses the window.
    // No lock of ours may be held here, or that callback could wait for it.
    if (tap) tap->Uninit();
    running = false;
}

bool SpectrumCapture::StartCapture() {
    context = std::make_unique<platform::AudioContext>();
    const platform::AudioResult contextResult = context->Init();
    if (contextResult != platform::AudioResult_Success) {
        Log::Get().Print("[FFT] Failed to initialize context: %d\n", contextResult);
        return false;
    }
    Log::Get().Print("[FFT] Context initialized, backend is '%s'\n", context->GetBackendName());
    {
        std::lock_guard lock(windowLock);
        std::fill(std::begin(window), std::end(window), 0.0f);
    }
    fft = std::make_unique<platform::RealFft>(kWindowSize);
    tap = std::make_unique<platform::AudioTap>();
    const platform::AudioResult tapResult =
        tap->Init([this](const float* input, uint32_t frameCount) { CaptureCallback(input, frameCount); });
    if (tapResult != platform::AudioResult_Success) {
        Log::Get().Print("[FFT] Failed to initialize capture device: %d\n", tapResult);
        return false;
    }
    Log::Get().Print("[FFT] Selected capture device: %s\n", platform::AudioTap::kName);
    const platform::AudioResult startResult = tap->Start();
    if (startResult != platform::AudioResult_Success) {
        tap->Uninit();
        Log::Get().Print("[FFT] Failed to start capture device: %d\n", startResult);
        return false;
    }
    running = true;
    return true;
}

void SpectrumCapture::CaptureCallback(const float* input, uint32_t frameCount) {
    // Frames past one window's worth would only be shifted out again.
    const size_t k = std::min<size_t>(frameCount, kWindowSize);
    const float gain = amplification.load(std::memory_order_relaxed);
    std::lock_guard lock(windowLock);
    std::memmove(window, window + k, (kWindowSize - k) * sizeof(float));
    float* newest = window + (kWindowSize - k);
    for (size_t i = 0; i < k; ++i) newest[i] = (input[2 * i] + input[2 * i + 1]) * 0.5f * gain;
}

void SpectrumCapture::Transform(float* magnitudes) {
    if (!running) {
        std::fill(magnitudes, magnitudes + kBinCount, 0.0f);
        return;
    }
    float samples[kWindowSize];
    {
        // Only the copy under the lock: the audio thread waits no longer.
        std::lock_guard lock(windowLock);
        std::memcpy(samples, window, sizeof(samples));
    }
    platform::RealFft::Bin bins[kWindowSize / 2 + 1]; // the last one is not used
    fft->Forward(samples, bins);
    for (int b = 0; b < kBinCount; ++b)
        magnitudes[b] = std::sqrt(bins[b].re * bins[b].re + bins[b].im * bins[b].im) * kMagnitudeScale;
}
