#pragma once
// The spectrum driver's listening half: an audio context, the audio layer's
// tap (this process's own playback), the window of the last 512 mono samples
// and the real transform that turns it into magnitudes. The window is the
// one thing two threads share: the tap's callback writes it on an audio
// thread, Transform copies it on the main thread, each under the window's lock.
//
//   SpectrumCapture capture;
//   if (capture.StartCapture()) {        // logs each step, or the one that failed
//       capture.SetAmplification(2.0f);  // any thread: from the next block on
//       float magnitudes[256];
//       capture.Transform(magnitudes);   // once a frame
//   }
//
// Each block the tap hands over shifts the window by its length (at most a
// window's worth of it counts) and appends its frames as (left + right) / 2 x
// the amplification. While nothing plays, nothing arrives: the window keeps
// its last samples (zeros at first). Destruction stops listening first,
// waiting for a running callback.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace platform {
class AudioContext;
class AudioTap;
class RealFft;
} // namespace platform

class SpectrumCapture {
public:
    static constexpr int kWindowSize = 512;           // samples per transform
    static constexpr int kBinCount = kWindowSize / 2; // magnitudes Transform writes

    SpectrumCapture();
    ~SpectrumCapture();
    SpectrumCapture(const SpectrumCapture&) = delete;
    SpectrumCapture& operator=(const SpectrumCapture&) = delete;

    // Opens the context, clears the window, makes the transform's plan and
    // starts listening; false when a step failed (its message is logged).
    // Nothing is retried. Main thread.
    bool StartCapture();
    bool IsRunning() const { return running; }

    // The tap's callback, on an audio thread: interleaved stereo frames.
    void CaptureCallback(const float* input, uint32_t frameCount);
    void SetAmplification(float gain) { amplification.store(gain, std::memory_order_relaxed); }

    // The window's magnitudes, sqrt(re^2 + im^2) x 2 / 256 for bins 0 ..
    // 255 (a sine of amplitude A in a bin reads 2A). Zeros when not running.
    void Transform(float* magnitudes);

private:
    bool running = false;
    std::unique_ptr<platform::AudioContext> context;
    std::unique_ptr<platform::RealFft> fft;
    std::unique_ptr<platform::AudioTap> tap;

    std::mutex windowLock;
    float window[kWindowSize] = {}; // mono samples, oldest first; under windowLock
    std::atomic<float> amplification{1.0f};
};
