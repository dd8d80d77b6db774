/*
 * Draws the triangle driver's panel, with sliders that edit the very fields Evaluate reads.
 */
#include "nimbar/drivers/TriangleDriver.h"

#include "nimbar/effects/framework/PanelWidgets.h"

#include <imgui.h>

void TriangleDriver::DrawEditor() {
    ImGui::PushID(this);
    DrawRangeEditor();
    // The slider's range starts above 0 because Evaluate divides by the period.
    PanelSliderFloat("Period", &_fPeriod, 0.01f, 10.0f);
    PanelSliderFloat("Phase", &_fPhase, 0.0f, 1.0f);
    PanelSliderFloat("Symmetry", &_fSymmetry, 0.0f, 1.0f);
    ImGui::PopID();
}
