// The element list every variable shows in the pickers.
#include "nimbar/variables/VariableItem.h"

#include <imgui.h>

// The index as ID keeps elements with equal names separate. Both selection arguments change only
// on a click, so a frame without one leaves the caller's selection intact.
bool VariableItem::DrawElementList(VariableItem*& selectedVariable, int32_t& selectedElement) {
    bool picked = false;
    for (int32_t e = 0; e < elementCount; ++e) {
        ImGui::PushID(e);
        const bool selected = selectedVariable == this && selectedElement == e;
        if (ImGui::Selectable(GetElementName(e, false).c_str(), selected)) {
            selectedVariable = this;
            selectedElement = e;
            picked = true;
        }
        ImGui::PopID();
    }
    return picked;
}
