// The expression driver's panel: a link to the formula language's page, the
// formula's text field and one slider per user variable.
#include "nimbar/drivers/ExpressionDriver.h"

#include "nimbar/core/Log.h"
#include "platform/Browser.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <string>

namespace {

constexpr float kVariableMin = -10.0f;
constexpr float kVariableMax = 10.0f;

} // namespace

void ExpressionDriver::DrawEditor() {
    ImGui::PushID(this);
    DrawHelpLink();
    // The text is compiled at the next evaluation after it changed.
    ImGui::InputText("Expression", &_sExpression);
    for (size_t i = 0; i < userVariables.size(); ++i) {
        // Shown by name; two entries of one name (a loaded list may hold
        // them) still get widgets of their own.
        const std::string label = userVariables[i].name + "##" + std::to_string(i);
        ImGui::SliderFloat(label.c_str(), &userVariables[i].value, kVariableMin, kVariableMax, "%.10f",
                           ImGuiSliderFlags_AlwaysClamp);
    }
    ImGui::PopID();
}

void ExpressionDriver::DrawHelpLink() {
    if (ImGui::Button("Exprtk help") && !platform::OpenInBrowser(kHelpAddress))
        Log::Get().Print("[Expression] No browser could be started; the formula help is at %s\n", kHelpAddress);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Open in browser\n%s", kHelpAddress);
}
