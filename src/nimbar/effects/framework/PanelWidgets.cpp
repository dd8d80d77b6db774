/*
 * Thin wrappers over Dear ImGui that write through the caller's pointer and report edits.
 */
#include "nimbar/effects/framework/PanelWidgets.h"

#include <imgui.h>

#include <string>

bool PanelSliderFloat(const char* label, float* value, float min, float max) {
    return ImGui::SliderFloat(label, value, min, max, "%.3f", ImGuiSliderFlags_AlwaysClamp);
}

bool PanelSliderInt(const char* label, int* value, int min, int max) {
    return ImGui::SliderInt(label, value, min, max, "%d", ImGuiSliderFlags_AlwaysClamp);
}

bool PanelCombo(const char* label, int* value, const char* const* names, int count) {
    // A value without a name (a file may hold any number) is shown, not hidden.
    const bool named = *value >= 0 && *value < count;
    // The string owns its text, so the pointer given to BeginCombo stays valid; value 7 with 4
    // names previews as "7".
    const std::string preview = named ? names[*value] : std::to_string(*value);
    // EndCombo may only follow a BeginCombo that returned true.
    if (!ImGui::BeginCombo(label, preview.c_str())) return false;
    bool edited = false;
    for (int i = 0; i < count; ++i) {
        // Picking the entry already selected is no edit.
        if (ImGui::Selectable(names[i], i == *value) && i != *value) {
            *value = i;
            edited = true;
        }
    }
    ImGui::EndCombo();
    return edited;
}
