// The seed drivers' shared rows: the seed component with its value, the remap
// pair and the seed picker.
#include "nimbar/drivers/SeedSource.h"

#include "nimbar/variables/SeedManager.h"
#include "nimbar/variables/VariableItem.h"

#include <imgui.h>

#include <string>

void SeedSource::DrawEditor(const char* seedLabel, const char* remapLabel) {
    const float s = GetSeedValue();
    if (valid)
        ImGui::Text("%s%s = %.3f", seedLabel, seed->variable->GetComponentName(_iIndex, true).c_str(), s);
    else
        ImGui::Text("%s%s (none)", seedLabel, _sSeedName.c_str());
    ImGui::InputFloat2(remapLabel, _fRemap, "%.3f", ImGuiInputTextFlags_AutoSelectAll);
    Seed* picked = valid ? seed : nullptr;
    int32_t component = valid ? _iIndex : -1;
    if (!SeedManager::DrawPicker("Seed Selection", picked, component) || !picked || !picked->variable) return;
    seed = picked;
    _iIndex = component;
    _sSeedName = picked->variable->GetComponentName(component, true);
    Resolve();
}
