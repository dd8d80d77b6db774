// The colour variable's panel: per element its three HSV sliders, labelled
// with the element's name, and a swatch of the colour they give.
#include "nimbar/variables/SeedManager.h"
#include "nimbar/variables/VariableColor.h"

#include <imgui.h>

void VariableColor::DrawEditor() {
    ImGui::PushID(this);
    for (int32_t e = 0; e < elementCount; ++e) {
        const std::string name = GetElementName(e, false);
        if (ImGui::SliderFloat3(name.c_str(), GetHsv(e), 0.0f, 1.0f, "%.3f", ImGuiSliderFlags_AlwaysClamp)) {
            UpdateRgb(e);
            driversDirty = true;
        }
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", GetTooltip().c_str());
        ImGui::SameLine();
        const float* c = &rgb[static_cast<size_t>(e) * 3];
        ImGui::ColorButton(("##Swatch" + name).c_str(), ImVec4(c[0], c[1], c[2], 1.0f));
    }
    ImGui::PopID();
}
