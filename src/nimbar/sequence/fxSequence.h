#pragma once
// The nested-sequence effect: it owns a timeline of its own, played at its
// place in the drawing order, and holds the slots through which the sequence
// drivers of the effects inside it expose their attributes as attributes of
// this effect (ExposureSlots.h).
//
//   auto nested = std::make_unique<fxSequence>(fxSequence::DeclareAttributes());
//   nested->nested.AddEffect(std::move(inner));    // inner->sequence->GetOwner() is the fxSequence
//
// Every instance works on its own copy of the class-record chain, which the
// exposed attributes extend. Loading a sequence file, playing the nested
// timeline and the effect's attributes are not part of it yet.
#include "nimbar/effects/framework/ExposureSlots.h"
#include "nimbar/effects/framework/FxClass.h"
#include "nimbar/sequence/Sequence.h"

#include <cstdint>

class fxSequence : public FxClass<fxSequence, fxBase>, public ExposureSlots {
public:
    static constexpr const char* kClassName = "fxSequence";

    explicit fxSequence(FxClassInfo* info);

    static void DeclareRecord(FxClassInfo& info);

    bool HasFreeSlot() const override { return usedSlots < kSlotCount; }
    int32_t* TakeSlot() override;

    Sequence nested{0};                      // owned by this effect from construction
    int32_t exposureSlots[kSlotCount] = {};  // values the nested drivers expose
    int32_t usedSlots = 0;
};
