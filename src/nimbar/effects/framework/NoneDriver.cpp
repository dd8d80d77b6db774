/*
 * Moves a driver's result into its attribute: Apply takes the effect's local time, asks the
 * virtual EvaluateText or Evaluate for a result and stores it, while the base versions of both
 * report that there is none.
 */
#include "nimbar/effects/framework/NoneDriver.h"

#include "nimbar/effects/framework/fxBase.h"
#include "nimbar/effects/framework/FxAttribute.h"

NoneDriver::NoneDriver(fxBase* effect_, FxAttribute* attribute_)
    : rvpersist(attribute_ ? attribute_->fullName : std::string()), attribute(attribute_), effect(effect_) {
    if (!attribute) return;
    _attribName = attribute->fullName;
    AddInt("_eType", &_eType);
    AddString("_attribName", &_attribName);
    AddFloat("_fMin", &_fMin);
    AddFloat("_fMax", &_fMax);
    AddFloat("_fPeriod", &_fPeriod);
    AddFloat("_fPhase", &_fPhase);
}

NoneDriver::~NoneDriver() = default;

bool NoneDriver::EvaluateText(float, std::string&) { return false; }
bool NoneDriver::Evaluate(float, float&) { return false; }
bool NoneDriver::ProducesValue() const { return true; }
bool NoneDriver::HasKeyAt(int) const { return false; }
bool NoneDriver::HasKeyInRange(float, float) const { return false; }
void NoneDriver::Tick() {}
void NoneDriver::Bind() {}

void NoneDriver::Apply() {
    if (!attribute) return;
    const float t = effect->localTime;
    // Text attributes return here and never reach the numeric path; when the evaluation gives
    // false, the attribute keeps its value.
    if (attribute->HoldsText()) {
        std::string text;
        if (EvaluateText(t, text)) attribute->StoreDriverText(effect, text);
        return;
    }
    float value = 0.0f;
    if (attribute->HoldsNumber() && Evaluate(t, value)) attribute->StoreDriverValue(effect, value);
}

// With _fMin 10 and _fMax 30, w = -1 gives 10, 0 gives 20 and 1 gives 30; w is not clamped.
float NoneDriver::MapToRange(float w) const { return (_fMax - _fMin) / 2.0f * w + (_fMin + _fMax) / 2.0f; }
