// The key-frame driver's panel: the interpolation mode, the parameters that
// mode uses, one row per key (tick, value, delete) and the key creation button.
#include "nimbar/drivers/KeyFrameDriver.h"

#include "nimbar/effects/framework/EffectTimeline.h"
#include "nimbar/effects/framework/PanelWidgets.h"
#include "nimbar/effects/framework/fxBase.h"

#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

constexpr float kTickFieldWidth = 90.0f;  // pixels
constexpr float kValueFieldWidth = 110.0f;
// A key changes when its field is confirmed: a tick typed digit by digit would
// move the key (and its row) at every digit.
constexpr ImGuiInputTextFlags kFieldFlags = ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_AutoSelectAll;

// The parameters of the modes that have any.
void DrawModeParameters(int32_t mode, float* params) {
    switch (mode) {
    case KeyFrameInterpolation_Bounce:
        PanelSliderFloat("Amplitude", &params[0], -1.0f, 1.0f);
        PanelSliderFloat("Attenuation", &params[1], 0.0f, 1.0f);
        break;
    case KeyFrameInterpolation_EasyIn:
    case KeyFrameInterpolation_EasyOut:
    case KeyFrameInterpolation_EasyInOut: PanelSliderFloat("Power", &params[0], 0.0f, 1.0f); break;
    default: break;
    }
}

// The effect's last tick on its own timeline: its item's length.
int32_t LastItemTick(const fxBase* effect) {
    if (!effect || !effect->item) return 0;
    const int64_t length = int64_t{effect->item->FrameEnd} - effect->item->FrameStart;
    return static_cast<int32_t>(std::clamp<int64_t>(length, 0, INT32_MAX));
}

} // namespace

void KeyFrameDriver::DrawEditor() {
    ImGui::PushID(this);
    DrawKeyFrameRows();
    ImGui::PopID();
}

void KeyFrameDriver::DrawKeyFrameRows() {
    PanelCombo("Interpolation", &_eInterpolation, kInterpolationNames, KeyFrameInterpolation_Count);
    DrawModeParameters(_eInterpolation, _fParams);
    DrawKeyRows();
    DrawCreateKeyButton();
}

void KeyFrameDriver::DrawKeyRows() {
    ImGui::TextUnformatted("Tick / Value");
    int removed = -1;
    for (size_t i = 0; i < keys.size(); ++i) {
        const std::string row = std::to_string(i);
        int tick = keys[i].tick;
        float value = keys[i].value;
        ImGui::SetNextItemWidth(kTickFieldWidth);
        if (ImGui::InputInt(("##Tick" + row).c_str(), &tick, 0, 0, kFieldFlags))
            MoveKey(static_cast<int>(i), tick, value); // sorts: the rows follow next frame
        ImGui::SameLine();
        ImGui::SetNextItemWidth(kValueFieldWidth);
        if (ImGui::InputFloat(("##Value" + row).c_str(), &value, 0.0f, 0.0f, "%.3f", kFieldFlags) &&
            i < keys.size())
            keys[i].value = value;
        ImGui::SameLine();
        if (ImGui::Button(("Delete##" + row).c_str())) removed = static_cast<int>(i);
    }
    RemoveKey(removed);
}

void KeyFrameDriver::DrawCreateKeyButton() {
    // Ctrl puts the key on the item's first tick, Alt on its last; the label says which.
    const ImGuiIO& io = ImGui::GetIO();
    const char* label = io.KeyCtrl ? "Create First###CreateKey" : io.KeyAlt ? "Create Last###CreateKey"
                                                                           : "Create Key###CreateKey";
    if (!ImGui::Button(label)) return;
    if (io.KeyCtrl)
        SetKey(0);
    else if (io.KeyAlt)
        SetKey(LastItemTick(effect));
    else
        SetKey(-1);
}
