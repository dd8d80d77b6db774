#include "nimbar/effects/music/fxMusic.h"

#include "nimbar/effects/framework/NoneDriver.h"
#include "nimbar/core/FileSystem.h"
#include "nimbar/core/Log.h"
#include "platform/audio/AudioTypes.h"

#include <algorithm>
#include <cmath>

fxMusic::fxMusic(FxClassInfo* info) : FxClass(info) {}

// The device must be closed before the lock and the decoder its callback
// uses are destroyed.
fxMusic::~fxMusic() { Close(); }

void fxMusic::DeclareRecord(FxClassInfo& info) {
    info.group = "Sound";
    info.editorColor = kEditorColor;
}

void fxMusic::DeclareOwnAttributes(FxClassInfo& info, const fxMusic& sample) {
    using Type = FxAttributeType;
    info.AddAttribute(Type::File, "MP3 File", sample, &fxMusic::MP3File)->SetFileFilter(".mp3")->SetFileFolder("audio");
    info.AddAttribute(Type::Float, "StartTime", sample, &fxMusic::StartTime);
    info.AddAttribute(Type::Float, "Volume", sample, &fxMusic::Volume)->SetRange(0.0f, 1.0f);
    info.AddAttribute(Type::Float, "TempoBpm", sample, &fxMusic::TempoBpm)->SetRange(0.0f, 150.0f);
    info.AddAttribute(Type::Float, "TempoShift", sample, &fxMusic::TempoShift)->SetRange(-10.0f, 10.0f);
    info.AddAttribute(Type::Int, "TempoMesures", sample, &fxMusic::TempoMesures)->SetIntRange(1, 32);
    info.AddAttribute(Type::Bool, "TempoMarkers", sample, &fxMusic::TempoMarkers);
    info.AddAttribute(Type::Bool, "SystemTime", sample, &fxMusic::SystemTime);
}

// ---------------------------------------------------------------------------
// State changes

void fxMusic::OnStartDemo() {
    if (IsMusicOpen()) {
        OnStop();
        OnKillDemo();
    }
    Open();
}

void fxMusic::OnKillDemo() {
    if (IsMusicOpen()) Close();
}

void fxMusic::OnPlay() {
    if (IsMusicOpen() && !SystemTime) SeekTo(StartTime + localTime);
}

void fxMusic::OnStop() {
    if (IsMusicOpen() && started) StopDevice();
}

void fxMusic::OnSeek(int, float, float) {
    if (IsMusicOpen() && !SystemTime) resyncRequest = true;
}

void fxMusic::OnUpdate() {
    flags = SystemTime ? flags | fxMusicFlags_SystemTime : flags & ~fxMusicFlags_SystemTime;
    freeRunning.store(SystemTime);
    if (!IsMusicOpen()) return;
    // The volume goes first: a device the transport starts plays its first
    // block at this frame's volume, not at the last one's, which after an
    // open is 1 whatever the fade (an item that fades in, entered at a local
    // time above 0, could start with a block at full volume). A device the
    // transport stops for a seek is already silent. The two steps share no
    // other state; the resync request is read once, here.
    const bool resync = resyncRequest;
    UpdateVolume(resync);
    UpdateTransport(resync);
    TickSpectrumDrivers();
}

void fxMusic::Open() {
    openResult = kClosed; // the error of an earlier attempt is not this one's
    fileBytes.clear();
    if (!FileSystem::Get().ReadFileToVector(MP3File, fileBytes) || fileBytes.empty()) {
        Log::Get().Print("[Music] Cannot read the music file \"%s\": no music plays\n", MP3File.c_str());
        return;
    }
    openResult = decoder.InitFromMemory(fileBytes.data(), fileBytes.size());
    if (openResult != platform::AudioResult_Success) {
        Log::Get().Print("[Music] Cannot decode \"%s\" (%d): %s\n", MP3File.c_str(), openResult,
                         decoder.GetErrorText().c_str());
        return;
    }
    openResult = device.Init([this](float* output, uint32_t frameCount) { DataCallback(output, frameCount); });
    if (openResult != platform::AudioResult_Success) {
        Log::Get().Print("[Music] No audio device for \"%s\" (%d): %s; the music stays silent\n", MP3File.c_str(),
                         openResult, device.GetErrorText().c_str());
        decoder.Uninit();
        return;
    }
    // Only an open device takes a volume.
    device.SetMasterVolume(1.0f);
}

// A device opened later starts at volume 1 and stopped: what the last
// update set no longer holds.
void fxMusic::Close() {
    openResult = kClosed;
    device.Uninit(); // waits for a running callback before the decoder goes
    decoder.Uninit();
    started = false;
    lastVolume = -1.0f;
}

// ---------------------------------------------------------------------------
// Per-frame update

void fxMusic::UpdateTransport(bool resync) {
    if (localTime == 0.0f && !SystemTime) {
        // Held at the item's start (a paused timeline): back to "StartTime"
        // at every update; the device is neither started nor stopped here.
        SeekTo(StartTime);
    } else if (resync || (step == 0.0f && !SystemTime) || !(Volume > 0.0f)) { // a NaN volume stops too
        if (started) StopDevice();
    } else if (!started) {
        if (!SystemTime) SeekTo(localTime + StartTime);
        StartDevice();
    }
}

// The resync frame is silent whatever the fade.
void fxMusic::UpdateVolume(bool resync) {
    fade = resync ? 0.0f : GetFade();
    const float volume = fade * Volume;
    resyncRequest = false;
    if (volume == lastVolume) return;
    if (volume >= 0.0f) device.SetMasterVolume(volume);
    lastVolume = volume;
}

// Spectrum drivers follow the sound being played, so they move only while
// music plays in their own timeline; every running music effect steps them.
void fxMusic::TickSpectrumDrivers() {
    if (!sequence) return;
    sequence->ForEachEffect([](fxBase& effect) {
        for (const auto& driver : effect.drivers)
            if (driver->runtimeType == DriverType_FFT) driver->Tick();
    });
}

// ---------------------------------------------------------------------------
// Decoder and device

// Outside the decoder lock (the device may be reading): the decoder's
// length is fixed when it opens and asks nothing of the stream.
uint64_t fxMusic::FrameIndex(float seconds) const {
    const float frame = seconds * static_cast<float>(platform::kAudioSampleRate);
    if (!(frame > 0.0f)) return 0; // also NaN
    const uint64_t end = decoder.GetLengthInPcmFrames();
    return frame >= static_cast<float>(end) ? end : static_cast<uint64_t>(frame);
}

void fxMusic::SeekTo(float seconds) {
    const uint64_t frame = FrameIndex(seconds);
    std::lock_guard lock(decoderLock);
    decoder.SeekToPcmFrame(frame);
}

void fxMusic::StartDevice() {
    if (device.Start() == platform::AudioResult_Success) started = true;
}

// Never under the decoder lock: the stop waits for a running callback,
// which may be waiting for that lock.
void fxMusic::StopDevice() {
    if (device.Stop() == platform::AudioResult_Success) started = false;
}

void fxMusic::DataCallback(float* output, uint32_t frameCount) {
    std::lock_guard lock(decoderLock);
    uint64_t framesRead = 0;
    const platform::AudioResult result = decoder.ReadPcmFrames(output, frameCount, &framesRead);
    if (result != platform::AudioResult_AtEnd || !freeRunning.load()) return;
    // Free-running music starts again at the end of the stream, and fills
    // the rest of this block from the beginning.
    decoder.SeekToPcmFrame(0);
    const uint64_t rest = frameCount - std::min<uint64_t>(framesRead, frameCount);
    decoder.ReadPcmFrames(output + framesRead * platform::kAudioChannels, rest);
}
