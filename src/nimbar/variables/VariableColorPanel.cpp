// The colour variable's panel: per element a swatch of its RGB and its three
// HSV sliders.
#include "nimbar/variables/SeedManager.h"
#include "nimbar/variables/VariableColor.h"

#include <imgui.h>

void VariableColor::DrawEditor() {
    for (int32_t e = 0; e < elementCount; ++e) {
        ImGui::PushID(e);
        const float* c = &rgb[static_cast<size_t>(e) * 3];
        ImGui::ColorButton("##swatch", ImVec4(c[0], c[1], c[2], 1.0f));
        ImGui::SameLine();
        if (ImGui::SliderFloat3(GetElementName(e, false).c_str(), GetHsv(e), 0.0f, 1.0f, "%.3f",
                                ImGuiSliderFlags_AlwaysClamp)) {
            UpdateRgb(e);
            driversDirty = true;
        }
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", GetTooltip().c_str());
        ImGui::PopID();
    }
}
