/*
 * Runs a driver at its effect's local time and stores the result by attribute type; the base
 * evaluations yield nothing until overridden.
 */
#include "nimbar/drivers/NoneDriver.h"

#include "nimbar/effects/fxBase.h"
#include "nimbar/effects/framework/FxAttribute.h"

NoneDriver::NoneDriver(fxBase* effect_, FxAttribute* attribute_) : attribute(attribute_), effect(effect_) {}

NoneDriver::~NoneDriver() = default;

bool NoneDriver::EvaluateText(float, std::string&) { return false; }

bool NoneDriver::Evaluate(float, float&) { return false; }

void NoneDriver::Apply() {
    if (!attribute) return;
    const float t = effect->localTime;
    if (attribute->HoldsText()) {
        std::string text;
        // On false the attribute keeps its text, and the numeric path below is still skipped.
        if (EvaluateText(t, text)) attribute->StoreDriverText(effect, text);
        return;
    }
    float value = 0.0f;
    // The initial 0 is not stored when Evaluate fails.
    if (attribute->HoldsNumber() && Evaluate(t, value)) attribute->StoreDriverValue(effect, value);
}
