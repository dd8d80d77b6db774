#pragma once
// The nested-sequence effect: plays another sequence file at its place in the
// drawing order. It owns a timeline of its own, whose clock starts when the
// effect's item starts and runs at "TimeScale" x the effect's own step, so
// the nested effects draw between the items drawn before this one and those
// drawn after it. Lookups with parent search climb from the nested timeline
// to the timeline holding this effect.
//
//   auto nested = registry.CreateFromJson(fx, &parent);  // "Sequence File" applied: the file loaded
//   nested->SetState(3);                                 // OnPlay: nested clock at 0 (+ FrameSeek), playing
//   nested->requestedStep = dt; nested->ExternalUpdate(); // OnUpdate: nested.Update(TimeScale x step)
//   nested->SetState(0);                                 // OnStop, OnKillDemo: the nested timeline emptied
//
// A file that a timeline above already plays (the one holding this effect,
// or one holding an fxSequence above it, paths compared as the file system
// resolves them) is refused with one log line, as is a nesting deeper than
// kMaxDepth: the nested timeline then stays empty. So is a file that would
// take the effects of all nested timelines together past kMaxNestedEffects:
// a few small files, each nesting the next several times over, would
// otherwise multiply into millions of effects. The nested timeline's ticks
// count at the root rate; its file's rate is ignored.
//
// The effect also holds the slots through which the sequence drivers of the
// effects inside it expose their attributes as attributes of this effect
// (ExposureSlots.h); every instance works on its own copy of the class-record
// chain, which the exposed attributes extend.
#include "nimbar/effects/framework/ExposureSlots.h"
#include "nimbar/effects/framework/FxClass.h"
#include "nimbar/sequence/Sequence.h"

#include <cstdint>
#include <string>

class fxSequence : public FxClass<fxSequence, fxBase>, public ExposureSlots {
public:
    static constexpr const char* kClassName = "fxSequence";
    // Timelines nested inside one another at most; deeper files are refused.
    static constexpr int kMaxDepth = 32;
    // Effects of every nested timeline of the process together at most.
    static constexpr int64_t kMaxNestedEffects = 1 << 16;
    // The effects the nested timelines of the process hold now.
    static int64_t GetNestedEffectCount();

    explicit fxSequence(FxClassInfo* info);
    // The nested timeline goes first, while the rest of this effect is still
    // whole (fxBufferSequence empties it in its own destructor, before its buffer goes).
    ~fxSequence() override;

    static void DeclareRecord(FxClassInfo& info);
    static void DeclareOwnAttributes(FxClassInfo& info, const fxSequence& sample);

    void OnStartDemo() override;
    void OnKillDemo() override;
    void OnPlay() override;
    void OnStop() override;
    void OnUpdate() override;
    void OnAttributeChanged(FxAttribute& attribute) override;

    // Loads "Sequence File" into the nested timeline (the checks above);
    // false when nothing was loaded.
    bool ApplySequenceFile();
    // The owning item's FrameEnd := its FrameStart + the nested end tick.
    void SyncDuration();
    static void SyncDurationAction(fxBase* effect);
    // "TimeScale" x the step this update applied; a step that is not finite counts as 0.
    float GetNestedStep() const;
    // True when both paths name one file of the data folder (ASCII case ignored).
    static bool IsSameFile(const std::string& a, const std::string& b);

    bool HasFreeSlot() const override { return usedSlots < kSlotCount; }
    int32_t* TakeSlot() override;

    std::string SequenceFile = "seq/";
    float TimeScale = 1.0f;
    int32_t FrameSeek = 0; // ticks the nested clock starts ahead
    FxButtonAction SyncDurationButton = &fxSequence::SyncDurationAction;
    Sequence nested{0};                      // owned by this effect from construction
    int32_t exposureSlots[kSlotCount] = {};  // values the nested drivers expose
    int32_t usedSlots = 0;

private:
    // Why the file cannot be nested here; null when it can.
    const char* RefusalOf(const std::string& path) const;
    // Counts what the nested timeline holds after a load; false (and the
    // timeline emptied) when that takes the process past kMaxNestedEffects.
    bool CountNestedEffects();
    // Empties the nested timeline and takes its effects off the count.
    void EmptyNested();

    int64_t countedEffects = 0; // the nested timeline's effects in GetNestedEffectCount()

    bool emptiedByKill = false; // OnKillDemo emptied the nested timeline: a restart loads the file again
};
