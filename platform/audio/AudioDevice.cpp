#include "platform/audio/AudioDevice.h"

#include "platform/audio/AudioTap.h"

#include <SDL.h>

#include <cstring>

namespace platform {

AudioDevice::~AudioDevice() { Uninit(); }

AudioResult AudioDevice::Init(DataCallback callback) {
    if (IsInitialized()) {
        return Fail(AudioResult_InvalidOperation, "the audio device is already initialised");
    }
    if (!callback) {
        return Fail(AudioResult_InvalidArgs, "the audio device needs a data callback");
    }
    AudioResult result = context.Init();
    if (result != AudioResult_Success) {
        return Fail(result, context.GetErrorText());
    }
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(kAudioSampleRate);
    wanted.format = AUDIO_F32SYS;
    wanted.channels = static_cast<Uint8>(kAudioChannels);
    wanted.samples = static_cast<Uint16>(kFramesPerCallback);
    wanted.callback = OnAudioThread;
    wanted.userdata = this;
    dataCallback = std::move(callback);
    masterVolume.store(1.0f);
    running.store(false);
    // No changes allowed: SDL converts to whatever the hardware wants, so the
    // callback always sees the layer's format.
    deviceId = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (deviceId == 0) {
        dataCallback = nullptr;
        context.Uninit();
        return Fail(AudioResult_DeviceOpenFailed, SDL_GetError());
    }
    errorText.clear();
    return AudioResult_Success;
}

void AudioDevice::Uninit() {
    if (!IsInitialized()) {
        return;
    }
    // Closing joins the audio thread, so a running callback ends first.
    SDL_CloseAudioDevice(deviceId);
    deviceId = 0;
    running.store(false);
    dataCallback = nullptr;
    context.Uninit();
}

AudioResult AudioDevice::Start() {
    if (!IsInitialized()) {
        return Fail(AudioResult_InvalidOperation, "start on an audio device that is not initialised");
    }
    SetRunning(true);
    SDL_PauseAudioDevice(deviceId, 0);
    return AudioResult_Success;
}

AudioResult AudioDevice::Stop() {
    if (!IsInitialized()) {
        return Fail(AudioResult_InvalidOperation, "stop on an audio device that is not initialised");
    }
    SDL_PauseAudioDevice(deviceId, 1);
    // SDL checks the pause flag before it takes its lock for the callback, so
    // one more callback could follow the pause; clearing our flag under the
    // lock waits for a running callback and turns any later one away.
    SetRunning(false);
    return AudioResult_Success;
}

AudioResult AudioDevice::SetMasterVolume(float volume) {
    if (!IsInitialized()) {
        return Fail(AudioResult_InvalidOperation, "volume of an audio device that is not initialised");
    }
    if (!(volume >= 0.0f)) {
        return AudioResult_InvalidArgs;
    }
    masterVolume.store(volume, std::memory_order_relaxed);
    return AudioResult_Success;
}

void AudioDevice::OnAudioThread(void* device, uint8_t* stream, int length) {
    // SDL hands over its previous block unchanged: silence it so that what the
    // callback does not write plays as silence, not as a repeat.
    std::memset(stream, 0, static_cast<size_t>(length));
    auto frameCount = static_cast<uint32_t>(static_cast<size_t>(length) / (kAudioChannels * sizeof(float)));
    static_cast<AudioDevice*>(device)->Play(reinterpret_cast<float*>(stream), frameCount);
}

void AudioDevice::Play(float* output, uint32_t frameCount) {
    if (!running.load()) {
        return;
    }
    dataCallback(output, frameCount);
    float volume = masterVolume.load(std::memory_order_relaxed);
    if (volume != 1.0f) {
        for (uint32_t i = 0; i < frameCount * kAudioChannels; ++i) {
            output[i] *= volume;
        }
    }
    AudioTap::Deliver(output, frameCount);
}

void AudioDevice::SetRunning(bool value) {
    SDL_LockAudioDevice(deviceId);
    running.store(value);
    SDL_UnlockAudioDevice(deviceId);
}

AudioResult AudioDevice::Fail(AudioResult result, std::string text) {
    errorText = std::move(text);
    return result;
}

} // namespace platform
