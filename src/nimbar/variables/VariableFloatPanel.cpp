// The float variable's panel: one slider 0..1 per element, "[00] name".
#include "nimbar/variables/SeedManager.h"
#include "nimbar/variables/VariableFloat.h"

#include <imgui.h>

#include <cstdio>

// PushID(this) keeps equal labels of two variables apart, and the index in the label does so
// within one. The slider edits storage in place; driversDirty is raised only when a value changed.
void VariableFloat::DrawEditor() {
    ImGui::PushID(this);
    for (int32_t e = 0; e < elementCount; ++e) {
        char index[16];
        std::snprintf(index, sizeof index, "[%02d] ", e);
        const std::string label = index + GetElementName(e, false);
        if (ImGui::SliderFloat(label.c_str(), &storage[static_cast<size_t>(e)], 0.0f, 1.0f, "%.3f",
                               ImGuiSliderFlags_AlwaysClamp))
            driversDirty = true;
    }
    ImGui::PopID();
}
