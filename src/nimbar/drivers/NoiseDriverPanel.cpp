/*
 * Draws the noise driver's settings, handing each widget the address of a field that the driver's
 * evaluation reads.
 */
#include "nimbar/drivers/NoiseDriver.h"

#include "nimbar/effects/framework/PanelWidgets.h"

#include <imgui.h>

namespace {
// By NoiseFreezeEasing value.
constexpr const char* kEasingNames[] = {"None", "Linear", "Smoothstep", "EaseOutBack"};
} // namespace

void NoiseDriver::DrawEditor() {
    ImGui::PushID(this);
    DrawRangeEditor();
    PanelSliderFloat("Period", &_fPeriod, 0.01f, 10.0f);
    PanelSliderFloat("Offset", &_fPhase, 0.0f, 1.0f);
    PanelSliderInt("Octaves", &_nOctaves, 0, 8);
    PanelSliderFloat("Persistence", &_fPersistence, 0.0f, 1.0f);
    // Either 0 steps here or a ratio of 0 below makes Evaluate sample the noise continuously.
    PanelSliderInt("FreezePerPeriod", &_nFreezePerPeriod, 0, 100);
    PanelSliderFloat("FreezeRatio", &_fFreezeRatio, 0.0f, 1.0f);
    // The 4 must match kEasingNames, whose order follows the enum values.
    PanelCombo("FreezeEasing", &_iFreezeEasing, kEasingNames, 4);
    ImGui::PopID();
}
