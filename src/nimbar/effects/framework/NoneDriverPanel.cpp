// The driver base's part of every driver panel.
#include "nimbar/effects/framework/NoneDriver.h"

#include "nimbar/effects/framework/FxAttribute.h"
#include "nimbar/effects/framework/PanelWidgets.h"

namespace {
// The output range offered when the driven attribute declares none.
constexpr float kFreeRange = 100.0f;
} // namespace

// The base has nothing to edit of its own; its subclasses draw their panels
// with DrawRangeEditor and their own rows.
void NoneDriver::DrawEditor() {}

void NoneDriver::DrawRangeEditor() {
    float lo = -kFreeRange, hi = kFreeRange;
    if (attribute && attribute->HasRange()) {
        // An Int attribute keeps its bounds as ints.
        const bool ints = attribute->type == FxAttributeType::Int;
        lo = ints ? static_cast<float>(attribute->min.i) : attribute->min.f;
        hi = ints ? static_cast<float>(attribute->max.i) : attribute->max.f;
    }
    PanelSliderFloat("Min", &_fMin, lo, hi);
    PanelSliderFloat("Max", &_fMax, lo, hi);
}
