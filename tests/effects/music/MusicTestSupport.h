#pragma once
// What the music effect's tests share: the test stream, the frames of an
// effect as the timeline runs them (without GL), a timeline that lists its
// effects, and a spectrum driver that counts its ticks.
//
// music/Sweep.mp3 in the test archive: 3 s, 44.1 kHz stereo, a different
// sweep per channel, so every frame differs from its neighbours; made with
//   sox -R -n -r 44100 -c 2 -b 16 s.wav synth 3 sine 200-2000 sine 300-900 gain -6
//   lame --quiet -b 96 --resample 44100 s.wav Sweep.mp3
#include "nimbar/effects/framework/fxBase.h"
#include "nimbar/effects/framework/NoneDriver.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

constexpr const char* kSweepFile = "music/Sweep.mp3";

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
