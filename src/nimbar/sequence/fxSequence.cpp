#include "nimbar/sequence/fxSequence.h"

fxSequence::fxSequence(FxClassInfo* info) : FxClass(info) { nested.owner = this; }

void fxSequence::DeclareRecord(FxClassInfo& info) {
    info.group = "Global";
    info.editorColor = 0xff193606;
    // The exposed attributes of each instance go into its own records.
    info.perInstanceAttributes = true;
}

int32_t* fxSequence::TakeSlot() {
    if (!HasFreeSlot()) return nullptr;
    int32_t* slot = &exposureSlots[usedSlots++];
    *slot = 0;
    return slot;
}
