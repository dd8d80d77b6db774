/*
 * Feeds one float of a variable through an offset and a scale. The first Evaluate looks the source
 * up, and later ones reuse the pointer and the check made then.
 */
#include "nimbar/drivers/VariableDriver.h"

#include "nimbar/variables/VariableItem.h"
#include "nimbar/variables/VariableManager.h"

VariableDriver::VariableDriver(fxBase* effect_, FxAttribute* attribute_) : NoneDriver(effect_, attribute_) {
    if (!attribute) return;
    AddString("_sVarName", &_sVarName);
    AddFloat("_fOffset", &_fOffset);
    AddFloat("_fScale", &_fScale);
}

void VariableDriver::ResolveSource() {
    // The search also fills in component, which the check below needs.
    if (!source) source = VariableManager::FindComponent(_sVarName, component);
    valid = source && component >= 0 && component < source->GetFloatCount();
    resolved = true;
    if (valid) source->MarkUsed(component / source->componentsPerElement);
}

bool VariableDriver::Evaluate(float, float& value) {
    if (!resolved) ResolveSource();
    const float x = valid ? source->GetFloat(component) : 0.0f;
    // With offset 1 and scale 2, a component of 3 gives 8; a missing source still gives (0 + 1) x
    // 2 = 2.
    value = (x + _fOffset) * _fScale;
    return true;
}
