/*
 * Publishes a driven attribute on the effect that owns the surrounding sequence, then reads it
 * back as the driver's value. Expose does the binding: it finds or adds the outer attribute,
 * writes the stored value into it and gives it a range. Evaluate calls Expose first, so a change
 * of enclosing effect is noticed there, then applies the fade and the remap. The helpers that
 * write the value and the range work on boundEffect and exposedAttribute, so these must be set
 * before they run.
 */
#include "nimbar/drivers/SequenceDriver.h"

#include "nimbar/core/Log.h"
#include "nimbar/core/SafeRound.h"
#include "nimbar/effects/framework/EffectTimeline.h"
#include "nimbar/effects/framework/ExposureSlots.h"
#include "nimbar/effects/framework/FieldOffset.h"
#include "nimbar/effects/framework/FxAttribute.h"
#include "nimbar/effects/framework/fxBase.h"

#include <algorithm>
#include <climits>

namespace {

// A file value beyond int32 (or NaN) stores INT32_MIN, as driven ints do.
int32_t TruncatedOrMinimum(float value) {
    // The fallback is chosen by the return value, so the result does not depend on what a failed
    // conversion leaves in whole.
    int32_t whole = INT32_MIN;
    return TryTruncateToInt32(value, whole) ? whole : INT32_MIN;
}

} // namespace

SequenceDriver::SequenceDriver(fxBase* effect_, FxAttribute* attribute_) : NoneDriver(effect_, attribute_) {
    // Without an attribute no keys are registered here and exposedName stays empty; Expose tests
    // the attribute again before using it.
    if (!attribute) return;
    // Taken at construction, so without a stored value the exposed attribute starts at what the
    // driven one holds now.
    _fExposedValue = attribute->GetValueAsFloat(effect);
    exposedName = (effect ? effect->Name : std::string()) + "/" + attribute->fullName;
    AddFloat("_fMap[0]", &_fMap[0]);
    AddFloat("_fMap[1]", &_fMap[1]);
    AddBool("_bRemapping", &_bRemapping);
    AddBool("_bModulatedByFade", &_bModulatedByFade);
    AddFloat("_fExposedValue", &_fExposedValue);
}

void SequenceDriver::Bind() { Expose(); }

fxBase* SequenceDriver::FindEnclosingEffect() const {
    return effect && effect->sequence ? effect->sequence->GetOwner() : nullptr;
}

void SequenceDriver::Expose() {
    fxBase* enclosing = FindEnclosingEffect();
    // This is the usual exit during evaluation. It also covers a driver that has no enclosing
    // effect and never had one, as both pointers are null.
    if (enclosing == boundEffect) return;
    FxAttribute* exposed = nullptr;
    auto* slots = dynamic_cast<ExposureSlots*>(enclosing);
    if (slots && attribute && attribute->HoldsNumber()) exposed = FindOrAddExposed(*enclosing, *slots);
    // Recorded even when nothing could be exposed, so a refused exposure is not tried and logged
    // again at each evaluation until the enclosing effect changes.
    boundEffect = enclosing;
    exposedAttribute = exposed;
    if (!exposed) return;
    // effect cannot be null here: an enclosing effect was found through it.
    effect->flags |= fxBaseFlags_ApplyDriversEveryUpdate;
    // The write also happens when the attribute already existed, so among drivers sharing one name
    // the last to bind sets its value.
    WriteExposedValue();
    SetExposedRange();
}

FxAttribute* SequenceDriver::FindOrAddExposed(fxBase& enclosing, ExposureSlots& slots) const {
    if (!slots.HasFreeSlot()) {
        Log::Get().Print("[fxSequence] Too many local SequenceDriver (%d). Consider limit exposure or incrise "
                         "fxSequence array in code\n",
                         ExposureSlots::kSlotCount);
        return nullptr;
    }
    if (FxAttribute* existing = enclosing.classInfo->FindAttribute(exposedName)) return existing;
    int32_t* slot = slots.TakeSlot();
    // The slot supplies the storage inside the enclosing effect; the attribute reaches it by its
    // offset from that effect, with the type of the driven attribute.
    return enclosing.classInfo->AddAttribute(attribute->type, exposedName, FieldOffset(&enclosing, slot));
}

void SequenceDriver::WriteExposedValue() const {
    const float v = _fExposedValue;
    switch (exposedAttribute->type) {
    case FxAttributeType::Bool: exposedAttribute->ValueIn<bool>(boundEffect) = v >= 0.5f; break;
    case FxAttributeType::Int:
    case FxAttributeType::Frames: exposedAttribute->ValueIn<int32_t>(boundEffect) = TruncatedOrMinimum(v); break;
    case FxAttributeType::Float: exposedAttribute->ValueIn<float>(boundEffect) = v; break;
    case FxAttributeType::Enum: {
        // The exposed attribute has no item table: the driven attribute's items bound it.
        int32_t item = TruncatedOrMinimum(v);
        // With base 0 and 4 items, 7 becomes 3, and the INT32_MIN of an unusable value becomes 0.
        // An empty table skips the clamp, whose upper bound would fall below the lower one.
        if (attribute->enumCount >= 1)
            item = std::clamp(item, attribute->enumBase, attribute->enumBase + (attribute->enumCount - 1));
        exposedAttribute->ValueIn<int32_t>(boundEffect) = item;
        break;
    }
    default: break;
    }
}

void SequenceDriver::SetExposedRange() const {
    if (_bRemapping) {
        // When remapping, the outer value is a position between the two map ends, so the driven
        // attribute's own limits do not apply to it.
        exposedAttribute->SetRange(0.0f, 1.0f)->SetIntRange(0, 1);
    } else if (attribute->HasRange()) {
        if (attribute->type == FxAttributeType::Int)
            exposedAttribute->SetIntRange(attribute->min.i, attribute->max.i);
        else
            exposedAttribute->SetRange(attribute->min.f, attribute->max.f);
    }
}

bool SequenceDriver::Evaluate(float, float& value) {
    Expose();
    // Returning false leaves value untouched and tells the caller that there is none.
    if (!exposedAttribute || !boundEffect) return false;
    float v = exposedAttribute->GetValueAsFloat(boundEffect);
    // The fade comes before the remap, so a fade to 0 leads to _fMap[0], not to 0. An exposed 0.5
    // at fade 0.5 becomes 0.25, which a map of 10 to 20 turns into 12.5.
    if (_bModulatedByFade) v *= boundEffect->GetFade();
    if (_bRemapping) v = std::clamp(v, 0.0f, 1.0f) * (_fMap[1] - _fMap[0]) + _fMap[0];
    value = v;
    return true;
}
