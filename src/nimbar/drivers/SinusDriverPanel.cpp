#include "nimbar/drivers/SinusDriver.h"

#include "nimbar/effects/framework/PanelWidgets.h"
#include "platform/RuntimeRandom.h"

#include <imgui.h>

#include <algorithm>
#include <string>

namespace {

// "Period" of wave k (0-based) is labelled "Period1".
std::string WaveLabel(const char* name, int k) { return name + std::to_string(k + 1); }

// 0 .. 1 (excluding 1) from the runtime generator, as the engine draws everywhere.
float NextUnit() { return static_cast<float>(platform::RuntimeRand()) / 32768.0f; }

} // namespace

void SinusDriver::DrawEditor() {
    ImGui::PushID(this);
    DrawRangeEditor();
    PanelSliderInt("Count", &_Count, 1, kWaveCount);
    // A loaded count may lie outside 1..4: the rows follow the waves that
    // Evaluate uses, never past the four the driver holds.
    const int waves = std::clamp(_Count, 0, static_cast<int>(kWaveCount));
    for (int k = 0; k < waves; ++k) {
        PanelSliderFloat(WaveLabel("Period", k).c_str(), &_Period[k], 0.01f, 10.0f);
        PanelSliderFloat(WaveLabel("Phase", k).c_str(), &_Phase[k], 0.0f, 1.0f);
        // One wave's weight cancels out of the sum: offered only for several.
        if (waves > 1) PanelSliderFloat(WaveLabel("Amplitude", k).c_str(), &_AmplitudeFactor[k], 0.01f, 1.0f);
    }
    if (ImGui::Button("Random Values")) RandomizeWaves();
    ImGui::PopID();
}

void SinusDriver::RandomizeWaves() {
    for (int k = 0; k < kWaveCount; ++k) {
        _Period[k] = 1.0f + 8.0f * NextUnit();
        _Phase[k] = NextUnit();
        _AmplitudeFactor[k] = 0.1f + 0.9f * NextUnit();
    }
}
