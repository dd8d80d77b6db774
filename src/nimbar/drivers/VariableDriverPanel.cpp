// The variable driver's panel: the component it reads with its value, the
// offset and scale fields, and the variable picker.
#include "nimbar/drivers/VariableDriver.h"

#include "nimbar/variables/VariableItem.h"
#include "nimbar/variables/VariableManager.h"

#include <imgui.h>

void VariableDriver::DrawEditor() {
    ImGui::PushID(this);
    if (!resolved) ResolveSource();
    if (valid)
        ImGui::Text("Variable: %s = %.3f", source->GetComponentName(component, true).c_str(),
                    source->GetFloat(component));
    else
        ImGui::Text("Variable: %s (none)", _sVarName.c_str());
    ImGui::InputFloat("Offset", &_fOffset, 0.0f, 0.0f, "%.3f", ImGuiInputTextFlags_AutoSelectAll);
    ImGui::InputFloat("Scale", &_fScale, 0.0f, 0.0f, "%.3f", ImGuiInputTextFlags_AutoSelectAll);
    DrawSourcePicker();
    ImGui::PopID();
}

void VariableDriver::DrawSourcePicker() {
    VariableItem* picked = valid ? source : nullptr;
    int32_t element = valid ? component / source->componentsPerElement : -1;
    if (!VariableManager::DrawPicker("Variable Selection", picked, element) || !picked) return;
    // The pick replaces the source at once, and its name is what a save keeps.
    source = picked;
    component = element * picked->componentsPerElement;
    _sVarName = picked->GetElementName(element, true);
    ResolveSource();
}
