// The pickers of the variable and seed drivers' panels: trees of variables
// (or seeds) whose nodes hold their element lists.
#include "nimbar/variables/SeedManager.h"
#include "nimbar/variables/VariableItem.h"
#include "nimbar/variables/VariableManager.h"

#include <imgui.h>

#include <string>

namespace {

// "[name] type", and "[count]" for several elements.
std::string NodeLabel(const VariableItem& variable) {
    // Guards the table against a type code outside it. A three-element VariableFloat "Mesh_Var"
    // reads "[Mesh_Var] float [3]".
    const bool known = variable.typeCode >= 0 && variable.typeCode < VariableItem::kTypeCount;
    std::string label = "[" + variable.name + "] " + (known ? VariableItem::kTypeNames[variable.typeCode] : "?");
    if (variable.elementCount > 1) label += " [" + std::to_string(variable.elementCount) + "]";
    return label;
}

// One node per variable; the selected variable's node starts open.
bool DrawVariableNode(VariableItem& variable, const void* id, VariableItem*& selectedVariable, int32_t& selectedElement) {
    const ImGuiTreeNodeFlags flags = selectedVariable == &variable ? ImGuiTreeNodeFlags_DefaultOpen : 0;
    // The pointer is the node's ID, so variables with equal labels open and close separately.
    // TreePop below belongs only to an open node, hence the early return.
    if (!ImGui::TreeNodeEx(id, flags, "%s", NodeLabel(variable).c_str())) return false;
    const bool picked = variable.DrawElementList(selectedVariable, selectedElement);
    ImGui::TreePop();
    return picked;
}

} // namespace

bool VariableManager::DrawPicker(const char* label, VariableItem*& selectedVariable, int32_t& selectedElement) {
    if (!ImGui::TreeNodeEx(label, ImGuiTreeNodeFlags_DefaultOpen)) return false;
    bool picked = false;
    for (const std::unique_ptr<VariableItem>& variable : GetVariables()) {
        if (!variable->values) continue; // float-valued variables only
        // Unlike ||, |= still evaluates the call after a pick, so the remaining nodes are drawn in
        // that frame too.
        picked |= DrawVariableNode(*variable, variable.get(), selectedVariable, selectedElement);
    }
    ImGui::TreePop();
    return picked;
}

// Selects by seed and component, while the shared node drawing works by variable and element, so
// this translates both ways around each node.
bool SeedManager::DrawPicker(const char* label, Seed*& selectedSeed, int32_t& selectedComponent) {
    if (!ImGui::TreeNodeEx(label, ImGuiTreeNodeFlags_DefaultOpen)) return false;
    bool picked = false;
    for (const std::unique_ptr<Seed>& seed : GetSeeds()) {
        VariableItem* variable = seed->variable;
        if (!variable) continue;
        // Null for every seed but the selected one, so only that seed's node starts open and
        // highlights an element.
        VariableItem* selectedVariable = selectedSeed == seed.get() ? variable : nullptr;
        int32_t element = selectedVariable ? selectedComponent / variable->componentsPerElement : -1;
        // Without a pick the caller's selection is untouched, so component 5 of a colour stays 5
        // although it shows as element 5 / 3 = 1.
        if (!DrawVariableNode(*variable, seed.get(), selectedVariable, element)) continue;
        selectedSeed = seed.get();
        // A pick selects the element's first component: element 1 of a colour gives 3.
        selectedComponent = element * variable->componentsPerElement;
        picked = true;
    }
    ImGui::TreePop();
    return picked;
}
