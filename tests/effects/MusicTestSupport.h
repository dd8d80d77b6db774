#pragma once
// What the music effect's tests share: the test stream, the frames of an
// effect as the timeline runs them (without GL), a timeline that lists its
// effects, a spectrum driver that counts its ticks, and a record of every
// block the audio devices played.
//
// music/Sweep.mp3 in the test archive: 3 s, 44.1 kHz stereo, a different
// sweep per channel, so every frame differs from its neighbours; made with
//   sox -R -n -r 44100 -c 2 -b 16 s.wav synth 3 sine 200-2000 sine 300-900 gain -6
//   lame --quiet -b 96 --resample 44100 s.wav Sweep.mp3
#include "nimbar/effects/fxBase.h"
#include "nimbar/drivers/NoneDriver.h"
#include "nimbar/core/FileSystem.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/audio/AudioTap.h"
#include "platform/audio/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

constexpr const char* kSweepFile = "music/Sweep.mp3";
constexpr float kRate = static_cast<float>(platform::kAudioSampleRate);

// Every sample of an archive file's stream, decoded in one pass from the start.
inline std::vector<float> DecodeArchiveFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(FileSystem::Get().ReadFileToVector(path, bytes)) << path;
    return DecodeWhole(bytes);
}

// The samples of `count` frames from `frame` on.
inline std::vector<float> FramesAt(const std::vector<float>& stream, uint64_t frame, size_t count) {
    auto first = stream.begin() + static_cast<std::ptrdiff_t>(frame * platform::kAudioChannels);
    return {first, first + static_cast<std::ptrdiff_t>(count * platform::kAudioChannels)};
}

// One frame as the timeline runs it (fxBase::ExternalUpdate's clock, then
// OnUpdate): the local time advanced by dt.
inline void Frame(fxBase& effect, float dt) {
    effect.previousTime = effect.localTime;
    effect.step = dt;
    effect.localTime += dt;
    effect.OnUpdate();
}

// A timeline seek to local time t: OnSeek, then that frame's update.
inline void SeekFrame(fxBase& effect, float t) {
    effect.previousTime = effect.localTime;
    effect.step = t - effect.localTime;
    effect.localTime = t;
    effect.OnSeek(static_cast<int>(t * ticksPerSecond), t, effect.previousTime);
    effect.OnUpdate();
}

// A timeline that is only a list of effects.
class EffectList : public EffectTimeline {
public:
    float GetTime() const override { return 0.0f; }
    fxBase* GetOwner() const override { return owner; }
    fxBase* FindEffect(const char*, const char*, bool) const override { return nullptr; }
    void ForEachEffect(const std::function<void(fxBase&)>& visit) const override {
        for (fxBase* effect : effects) visit(*effect);
    }
    void Add(fxBase& effect) {
        effects.push_back(&effect);
        effect.sequence = this;
    }

    std::vector<fxBase*> effects;
    fxBase* owner = nullptr;
};

// Counts its ticks. Type 6 stands for the spectrum driver; other types for
// drivers the music must leave alone.
class RecordingDriver : public NoneDriver {
public:
    RecordingDriver(fxBase& effect, uint8_t type) : NoneDriver(&effect, nullptr) {
        runtimeType = type;
        _eType = type;
    }
    void Tick() override { ++ticks; }

    int ticks = 0;
};

inline RecordingDriver& AddRecordingDriver(fxBase& effect, uint8_t type = DriverType_FFT) {
    auto driver = std::make_unique<RecordingDriver>(effect, type);
    RecordingDriver& recorded = *driver;
    effect.AddDriver(std::move(driver));
    return recorded;
}

// Every sample the devices play, in order, from construction on: the first
// kCapacity samples are kept (so the audio thread never allocates), all are
// counted. A device that is stopped delivers nothing: frames counted after a
// Mark() taken while every device is stopped were played after the next start.
class PlayedSamples {
public:
    static constexpr size_t kCapacity = 256 * 512 * platform::kAudioChannels;

    PlayedSamples() {
        samples.reserve(kCapacity);
        EXPECT_EQ(tap.Init([this](const float* input, uint32_t frameCount) {
            std::lock_guard guard(lock);
            size_t kept = std::min<size_t>(frameCount * platform::kAudioChannels, kCapacity - samples.size());
            samples.insert(samples.end(), input, input + kept);
            framesPlayed += frameCount;
        }), platform::AudioResult_Success);
        tap.Start();
    }

    // Frames played so far.
    size_t Mark() {
        std::lock_guard guard(lock);
        return framesPlayed;
    }

    // Waits until `count` frames were played after frame `mark`; false after a minute.
    bool WaitForFrames(size_t mark, size_t count) {
        return WaitFor([&] {
            std::lock_guard guard(lock);
            return framesPlayed >= mark + count;
        });
    }

    // The `count` frames played from frame `mark` on; empty when they did not
    // come or were not kept.
    std::vector<float> Since(size_t mark, size_t count) {
        const size_t end = (mark + count) * platform::kAudioChannels;
        if (end > kCapacity || !WaitForFrames(mark, count)) return {};
        std::lock_guard guard(lock);
        return {samples.begin() + static_cast<std::ptrdiff_t>(mark * platform::kAudioChannels),
                samples.begin() + static_cast<std::ptrdiff_t>(end)};
    }

private:
    std::mutex lock;
    std::vector<float> samples;
    size_t framesPlayed = 0;
    platform::AudioTap tap; // last: stopped before the samples go
};
