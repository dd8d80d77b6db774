#pragma once
// A playback device in the layer's format (interleaved float stereo at
// 44.1 kHz), fed by a callback on the backend's audio thread.
//
//   std::mutex decoderLock;                            // the caller's
//   platform::AudioDevice device;
//   device.Init([&](float* output, uint32_t frameCount) {
//       std::lock_guard lock(decoderLock);             // guards reads against seeks
//       decoder.ReadPcmFrames(output, frameCount);
//   });
//   device.Start();
//   device.SetMasterVolume(0.5f);                      // any thread
//   { std::lock_guard lock(decoderLock); decoder.SeekToPcmFrame(frame); }
//   device.Stop();
//   device.Uninit();                                   // or let the destructor do it
//
// Each callback gets frameCount frames to fill, already silent: what it
// leaves untouched plays as silence. The device then scales the block by the
// master volume and hands it to every started AudioTap.
//
// Stop and Uninit wait for a running callback to return, and no callback
// starts after them. Never call them while holding a lock the callback takes:
// the callback would wait for the lock and they for the callback.
// Init, Start, Stop and Uninit belong to the main thread.
#include "platform/audio/AudioContext.h"
#include "platform/audio/AudioTypes.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace platform {

class AudioDevice {
public:
    // 11.6 ms at 44.1 kHz: one block is one 512-point spectrum window.
    static constexpr uint32_t kFramesPerCallback = 512;

    using DataCallback = std::function<void(float* output, uint32_t frameCount)>;

    AudioDevice() = default;
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Opens the backend's default playback device, stopped, at volume 1.
    AudioResult Init(DataCallback callback);
    void Uninit();
    bool IsInitialized() const { return deviceId != 0; }

    AudioResult Start();
    AudioResult Stop();

    // Applied from the next callback on. 1 plays the samples as they are;
    // a negative or NaN volume is refused (AudioResult_InvalidArgs).
    AudioResult SetMasterVolume(float volume);
    float GetMasterVolume() const { return masterVolume.load(std::memory_order_relaxed); }

    const char* GetBackendName() const { return context.GetBackendName(); }
    const std::string& GetErrorText() const { return errorText; }

private:
    static void OnAudioThread(void* device, uint8_t* stream, int length);
    void Play(float* output, uint32_t frameCount);
    void SetRunning(bool value);
    AudioResult Fail(AudioResult result, std::string text);

    AudioContext context;
    uint32_t deviceId = 0; // SDL's id; 0 while closed
    DataCallback dataCallback;
    // Set and cleared under SDL's device lock, which every callback holds:
    // once Stop has cleared it, no callback of ours runs until Start.
    std::atomic<bool> running{false};
    std::atomic<float> masterVolume{1.0f};
    std::string errorText;
};

} // namespace platform
