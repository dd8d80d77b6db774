// The spectrum driver's panel: the chosen spectrum as a histogram, the mode,
// the "Max value" switch, the band's bins and the amplification.
#include "nimbar/drivers/FFTDriver.h"

#include "nimbar/effects/framework/PanelWidgets.h"

#include <imgui.h>

#include <cfloat>

namespace {

constexpr float kHistogramHeight = 80.0f; // pixels
constexpr float kAmplificationMax = 5.0f;

} // namespace

void FFTDriver::DrawEditor() {
    ImGui::PushID(this);
    ImGui::PlotHistogram(
        "##Spectrum", [](void* driver, int bin) { return static_cast<const FFTDriver*>(driver)->GetBin(bin); }, this,
        kBinCount, 0, nullptr, 0.0f, FLT_MAX, ImVec2(0.0f, kHistogramHeight));
    PanelCombo("FFT Mode", &_fft_current_mode, kModeNames, FFTMode_Count);
    ImGui::Checkbox("Max value", &maxValue);
    DrawBandSliders();
    PanelSliderFloat("Amplification", &_fAmplification, 0.0f, kAmplificationMax);
    ImGui::PopID();
}

// The band stays at least one bin wide inside the spectrum: moving one end
// onto or past the other moves that one along; at the spectrum's ends the
// pair becomes the first or last bin. Loaded values stay until edited.
void FFTDriver::DrawBandSliders() {
    bool edited = false;
    if (PanelSliderInt("Min", &_fftMin, 0, kBinCount)) {
        edited = true;
        if (_fftMin >= _fftMax) _fftMax = _fftMin + 1;
    }
    if (PanelSliderInt("Max", &_fftMax, 0, kBinCount)) {
        edited = true;
        if (_fftMax <= _fftMin) _fftMin = _fftMax - 1;
    }
    if (!edited) return;
    if (_fftMin < 0) {
        _fftMin = 0;
        _fftMax = 1;
    } else if (_fftMax > kBinCount) {
        _fftMin = kBinCount - 1;
        _fftMax = kBinCount;
    }
}
