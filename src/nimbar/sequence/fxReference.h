#pragma once
// Shows an effect of a larger sequence file while the file holding this
// reference plays alone: the larger file names this one in an fxSequence
// item (the host), and the reference copies the effect of "Fx Name" whose
// span overlaps the host's (the source) and drives the copy (the clone) at
// its own place in the drawing order, in step with its own clock. Played
// nested inside the larger file, the reference stays empty: the real effect
// draws there already.
//
//   fx->SetState(1);   // OnStartDemo: the larger file read into a temporary timeline, the clone made and started
//   fx->SetState(3);   // the clone follows each state; OnPlay takes the clock offset
//   fx->ExternalUpdate();   // the clone steps with this effect's step and draws here
//   fx->SetState(0);   // the clone and its item deleted
//
// The clone belongs to no timeline (its lookups find nothing) and has an item
// of its own: FrameStart is the source's start relative to the host's, the
// length the source's. The reference publishes no output buffer: a texture
// must not keep the buffer of a clone that goes with the next kill. A
// reference that finds nothing writes no message.
#include "nimbar/effects/framework/FxClass.h"

#include <memory>
#include <string>

class Sequence;
class SequenceItem;

class fxReference : public FxClass<fxReference, fxBase> {
public:
    static constexpr const char* kClassName = "fxReference";

    explicit fxReference(FxClassInfo* info);
    ~fxReference() override;

    static void DeclareRecord(FxClassInfo& info);
    static void DeclareOwnAttributes(FxClassInfo& info, const fxReference& sample);

    void OnStartDemo() override;
    void OnKillDemo() override;
    void OnLoad() override;
    void OnUnload() override;
    void OnPlay() override;
    void OnStop() override;
    void OnUpdate() override;
    void OnSeek(int tick, float newTime, float oldTime) override;
    void RenameLegacyAttribute(std::string& name) override;
    void OnAttributeChanged(FxAttribute& attribute) override;
    void OnAttributeEdited(FxAttribute& attribute) override;

    // The copy, or null.
    fxBase* GetClone() const;
    // The clone's span for a source at sourceStart .. sourceEnd under a host
    // starting at hostStart: FrameStart the source's start relative to the
    // host's, the source's length; worked out in 64 bits, each end kept within int32.
    static void GetCloneSpan(int32_t sourceStart, int32_t sourceEnd, int32_t hostStart, int32_t& frameStart,
                             int32_t& frameEnd);

    std::string SequenceFile; // the larger file; mainSequenceFile at creation
    std::string FxName;       // the Name of the effect to copy
    float timeOffset = 0.0f;  // clone local time - own local time, taken at the start of play

private:
    // The clone's item, which owns the clone; null without one.
    std::unique_ptr<SequenceItem> cloneItem;

    // The copy of the source `larger` holds for the host that plays `own`'s file.
    void MakeClone(const Sequence& larger, const Sequence& own);
    void DeleteClone();
    // The clone's node of the same full name as `attribute` (classes lay out their fields differently).
    FxAttribute* FindCloneAttribute(const FxAttribute& attribute) const;
};
