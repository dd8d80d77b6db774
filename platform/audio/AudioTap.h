#pragma once
// A loopback of this process's own playback: every block a started
// AudioDevice plays, after its master volume, in the layer's format
// (interleaved float stereo at 44.1 kHz). No portable API captures the
// system's output, so the tap listens inside the layer instead.
//
//   platform::AudioTap tap;
//   tap.Init([&](const float* input, uint32_t frameCount) {
//       std::lock_guard lock(windowLock);              // on an audio thread
//       ...copy at most what you need...
//   });
//   tap.Start();
//   ...
//   tap.Uninit();                                      // or let the destructor do it
//
// The callback runs on the audio thread of the device that played the block,
// right after that device's own callback, once per block
// (AudioDevice::kFramesPerCallback frames). Keep it short: no allocation, no
// logging, a lock only around a copy. Two devices playing at once each
// deliver their own blocks; nothing mixes them. While no device plays, the
// callback is not called.
//
// Stop and Uninit wait for a running callback to return, and no callback
// starts after them. Init, Start, Stop and Uninit: any thread but an audio one.
#include "platform/audio/AudioTypes.h"

#include <cstdint>
#include <functional>

namespace platform {

class AudioTap {
public:
    static constexpr const char* kName = "Playback of this process";

    using Callback = std::function<void(const float* input, uint32_t frameCount)>;

    AudioTap() = default;
    ~AudioTap();
    AudioTap(const AudioTap&) = delete;
    AudioTap& operator=(const AudioTap&) = delete;

    // Listens from Start on.
    AudioResult Init(Callback callback);
    void Uninit();
    bool IsInitialized() const { return static_cast<bool>(callback); }

    AudioResult Start();
    AudioResult Stop();

    // The devices' side, on their audio thread: hands one played block to
    // every started tap.
    static void Deliver(const float* frames, uint32_t frameCount);

private:
    AudioResult SetStarted(bool value);

    Callback callback;
    bool started = false; // read and written under the taps' lock
};

} // namespace platform
