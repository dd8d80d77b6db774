#pragma once
// Plays one MP3 file from the archive on the default audio device, in step
// with the timeline: the timeline is the clock, the music is sought to the
// effect's local time whenever playback starts or the timeline jumps, and
// the audio position is never read back.
//
//   fx->SetState(1);        // OnStartDemo: file read, decoder and device opened (stopped, volume 1)
//   fx->SetState(3);        // OnPlay: decoder sought to "StartTime" + local time
//   fx->ExternalUpdate();   // each frame: device started, stopped or sought; volume = fade x "Volume";
//                           // the spectrum drivers (type 6) of the effect's own timeline ticked
//   fx->SetState(0);        // OnStop stops the device, OnKillDemo closes device and decoder
//
// A seek of the timeline silences the music for one frame (device stopped,
// volume 0) and restarts it at the new position on the next. A zero time
// step, or a "Volume" of 0, stops the device; it restarts in place.
//
// Without the file, or without an audio device, the music stays closed:
// every operation does nothing (one log line says why) and the timeline
// plays on silently with the same timing.
//
// With "SystemTime" the music runs free: nothing seeks it to the timeline,
// and at the end of the stream it starts again from the beginning.
//
// Threads: DataCallback runs on the device's audio thread and holds the
// decoder lock while it reads; every seek of the main thread takes the same
// lock. The decoder is closed only after the device, whose close waits for a
// running callback.
#include "nimbar/effects/framework/FxClass.h"
#include "nimbar/effects/framework/MusicPlayback.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/audio/AudioDevice.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Class bits of fxBase::flags.
enum fxMusicFlags : uint32_t {
    fxMusicFlags_SystemTime = 0x8, // the music runs free of the timeline's clock
};

class fxMusic : public FxClass<fxMusic, fxBase>, public MusicPlayback {
public:
    static constexpr int kClosed = -1; // open result before the first open and after a close
    static constexpr uint32_t kEditorColor = 0xffda9ffb; // the "Sound" group's

    explicit fxMusic(FxClassInfo* info);
    ~fxMusic() override;

    static constexpr const char* kClassName = "fxMusic";
    static void DeclareRecord(FxClassInfo& info);
    static void DeclareOwnAttributes(FxClassInfo& info, const fxMusic& sample);

    void OnStartDemo() override;
    void OnKillDemo() override;
    void OnPlay() override;
    void OnStop() override;
    void OnUpdate() override;
    void OnSeek(int tick, float newTime, float oldTime) override;

    bool IsMusicOpen() const override { return openResult == 0; }

    // The device's callback, on its audio thread: the next frameCount frames
    // of the decoder into `output`, which arrives silent.
    void DataCallback(float* output, uint32_t frameCount);

    // The decoder's frame for `seconds` of music: computed in single
    // precision, then clamped to the stream (NaN and negatives give 0,
    // anything past the end the end, where the music is silent).
    uint64_t FrameIndex(float seconds) const;

    // Attributes.
    std::string MP3File = "Audio/Dorvik-Tidecrest-FINAL.mp3";
    float StartTime = 0.0f;     // seconds of music playing at the item's local time 0
    float Volume = 1.0f;        // 0..1, before the fade
    float TempoBpm = 0.0f;      // stored and saved only
    float TempoShift = 0.0f;    // stored and saved only
    int32_t TempoMesures = 16;  // stored and saved only
    bool TempoMarkers = false;  // stored and saved only
    bool SystemTime = false;    // free-running playback

    // Playback state.
    std::vector<uint8_t> fileBytes;   // the whole file; the decoder reads them in place
    platform::AudioDecoder decoder;   // indexes its own seek points when it opens
    platform::AudioDevice device;
    int openResult = kClosed;         // 0 open; else kClosed or the failing step's AudioResult
    bool started = false;             // the device is running
    bool resyncRequest = false;       // a timeline seek: one silent frame, then a restart in place
    float fade = 0.0f;                // fade factor of the last update
    float lastVolume = -1.0f;         // the device volume last set; -1 when the device has none of ours

private:
    void Open();
    void Close();
    void SeekTo(float seconds);
    void StartDevice();
    void StopDevice();
    void UpdateVolume(bool resync);
    void UpdateTransport(bool resync);
    void TickSpectrumDrivers();

    // Held by DataCallback around every read and by the main thread around
    // every seek.
    std::mutex decoderLock;
    // "SystemTime" as the audio thread sees it: the attribute itself is
    // written by loaders and drivers on the main thread without a lock.
    std::atomic<bool> freeRunning{false};
};
