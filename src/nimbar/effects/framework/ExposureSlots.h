#pragma once
// Values a nested-sequence effect holds for the sequence drivers of the
// effects it plays: each driver that exposes an attribute takes one 32-bit
// slot inside the effect and adds an attribute addressing it to the effect's
// own (per-instance) class record, so the outer timeline animates the slot
// like any attribute of that effect. The timeline layer implements it
// (fxSequence); drivers find it on their timeline's owner.
//
//   if (auto* slots = dynamic_cast<ExposureSlots*>(owner); slots && slots->HasFreeSlot())
//       int32_t* slot = slots->TakeSlot();   // 0, counted; addressed by an attribute of `owner`
#include <cstdint>

class ExposureSlots {
public:
    static constexpr int32_t kSlotCount = 1024;

    virtual ~ExposureSlots() = default;
    virtual bool HasFreeSlot() const = 0;
    // The next free slot, set to 0 and counted; null when every slot is taken.
    virtual int32_t* TakeSlot() = 0;
};
