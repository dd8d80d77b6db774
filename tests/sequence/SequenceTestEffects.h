#pragma once
// Effect classes for the timeline tests, registered with the effect registry
// on first use so that sequence documents can name them:
//   "fxProbe"      notes each operation, with its Name, into Calls()
//   "fxProbeMusic" a kind of "fxMusic" whose music is open when its "Open" is set
// Probes start with their own "Enabled" off: the per-frame update then moves
// the clock (and seeks) but stops before any GL work, so tests without GL can
// play a timeline. A GL test sets "Enabled": true to see OnUpdate.
#include "nimbar/sequence/Sequence.h"
#include "nimbar/sequence/SequenceItem.h"
#include "nimbar/sequence/SequenceTrack.h"
#include "nimbar/effects/framework/fxBase.h"
#include "nimbar/effects/framework/FxClass.h"
#include "nimbar/effects/framework/EffectTimeline.h"
#include "nimbar/effects/framework/FxClassInfo.h"
#include "nimbar/effects/framework/FxRegistry.h"
#include "nimbar/effects/framework/MusicPlayback.h"
#include "nimbar/core/Log.h"
#include "support/ParseOrFail.h"
#include "support/ScopedTickRate.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sequence_test {

using CallLog = std::vector<std::string>;

inline CallLog& Calls() {
    static CallLog calls;
    return calls;
}

// Called by every probe that reaches state 0, after its note; tests set and reset it.
inline std::function<void(fxBase&)>& KillDemoHook() {
    static std::function<void(fxBase&)> hook;
    return hook;
}

class fxProbe : public FxClass<fxProbe, fxBase> {
public:
    static constexpr const char* kClassName = "fxProbe";
    explicit fxProbe(FxClassInfo* info) : FxClass(info) { Enabled = false; }

    void OnStartDemo() override { Note("OnStartDemo"); }
    void OnKillDemo() override {
        Note("OnKillDemo");
        if (KillDemoHook()) KillDemoHook()(*this);
    }
    void OnLoad() override { Note("OnLoad"); }
    void OnUnload() override { Note("OnUnload"); }
    void OnPlay() override { Note("OnPlay"); }
    void OnStop() override { Note("OnStop"); }
    void OnUpdate() override { Note("OnUpdate"); }
    void OnSeek(int tick, float, float) override { Note("OnSeek " + std::to_string(tick)); }

    void Note(const std::string& what) { Calls().push_back(Name + " " + what); }
};

class fxProbeMusic : public FxClass<fxProbeMusic, fxProbe>, public MusicPlayback {
public:
    static constexpr const char* kClassName = "fxProbeMusic";
    using FxClass::FxClass;

    // Its chain holds a class named "fxMusic" of its own, so the class test
    // passes while every attribute lives in this object's layout.
    static FxClassInfo* ParentRecord() {
        static FxClassInfo music(fxBase::DeclareAttributes(), "fxMusic", nullptr);
        return &music;
    }
    static void DeclareOwnAttributes(FxClassInfo& info, const fxProbeMusic& sample) {
        info.AddAttribute(FxAttributeType::Float, "Volume", sample, &fxProbeMusic::volume);
        info.AddAttribute(FxAttributeType::Bool, "Open", sample, &fxProbeMusic::open);
    }

    bool IsMusicOpen() const override { return open; }

    float volume = 0.25f;
    bool open = false;
};

inline void RegisterProbeClasses() {
    FxRegistry& registry = FxRegistry::GetInstance();
    if (registry.FindClass("fxProbe")) return;
    registry.Add(fxProbe::DeclareAttributes());
    registry.Add(fxProbeMusic::DeclareAttributes());
}


// An item of an fxProbe named `name` over ticks start..end.
inline std::string ProbeItem(const char* name, int start, int end, const char* extraProperties = "") {
    return FormatString(R"({"FrameStart": %d, "FrameEnd": %d,
                            "FX": {"Class": "fxProbe", "Properties": {"Name": "%s"%s}}})",
                        start, end, name, extraProperties);
}

// A timeline built from `text`; effects initialised (state 1) unless told otherwise.
inline std::unique_ptr<Sequence> ParseSequence(const std::string& text, bool initEffects = true,
                                               bool setGlobalRate = false) {
    RegisterProbeClasses();
    auto sequence = std::make_unique<Sequence>(0);
    sequence->Parse(ParseOrFail(text), initEffects, setGlobalRate);
    return sequence;
}

// The effect of item `item` of track `track`.
inline fxBase& EffectAt(Sequence& sequence, size_t track, size_t item) {
    return *sequence.tracks.at(track)->items.at(item).effect;
}

} // namespace sequence_test
