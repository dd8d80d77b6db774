// The sequence driver's panel: the name it exposes, the fade and remap
// switches and the map pair.
#include "nimbar/drivers/SequenceDriver.h"

#include <imgui.h>

void SequenceDriver::DrawEditor() {
    ImGui::PushID(this);
    ImGui::Text("Variable exposed: %s", exposedName.c_str());
    ImGui::Checkbox("Modulated by sequence fade", &_bModulatedByFade);
    ImGui::Checkbox("Remapped from 0-1 to", &_bRemapping);
    ImGui::InputFloat2("Map", _fMap, "%.3f", ImGuiInputTextFlags_AutoSelectAll);
    ImGui::PopID();
}
