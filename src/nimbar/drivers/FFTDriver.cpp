/*
 * Turns captured sound into one driver value per evaluation. Tick refreshes the original spectrum
 * and derives the three smoothed ones from it; Evaluate then reduces the selected spectrum to its
 * largest bin or a band's mean. Evaluate does no transform itself, so its result changes with the
 * sound only after a Tick.
 */
#include "nimbar/drivers/FFTDriver.h"

#include <algorithm>

namespace {

// Weights of the new spectrum and of the previous smoothed one, per tick.
constexpr float kSmoothedNew = 0.1f, kSmoothedOld = 0.9f;
constexpr float kSlightlySmoothedNew = 0.4f, kSlightlySmoothedOld = 0.6f;

} // namespace

FFTDriver::FFTDriver(fxBase* effect, FxAttribute* attribute) : NoneDriver(effect, attribute) {
    AddFloat("_fAmplification", &_fAmplification);
    AddInt("_fftMin", &_fftMin);
    AddInt("_fftMax", &_fftMax);
    AddInt("_fft_current_mode", &_fft_current_mode);
    capture.StartCapture();
}

FFTDriver::~FFTDriver() = default;

void FFTDriver::Load(const Json::Value& v) {
    NoneDriver::Load(v);
    // Must follow the base Load, which fills the registered field read here.
    capture.SetAmplification(_fAmplification);
}

void FFTDriver::Tick() {
    capture.SetAmplification(_fAmplification);
    if (capture.IsRunning()) capture.Transform(spectra[FFTMode_Original]);
    Smooth();
}

// Runs even when the capture is stopped, so the smoothed forms keep converging on the last
// original spectrum and the integrated one keeps growing.
void FFTDriver::Smooth() {
    const float* original = spectra[FFTMode_Original];
    float* smoothed = spectra[FFTMode_Smoothed];
    float* slightly = spectra[FFTMode_SlightlySmoothed];
    float* integrated = spectra[FFTMode_Integrated];
    for (int b = 0; b < kBinCount; ++b) {
        // With a steady input of 1 and a start of 0, this gives 0.1, then 0.19.
        smoothed[b] = kSmoothedNew * original[b] + kSmoothedOld * smoothed[b];
        slightly[b] = kSlightlySmoothedNew * original[b] + kSlightlySmoothedOld * slightly[b];
        // Reads the slightly smoothed bin just updated above, so the order of these lines matters.
        integrated[b] += slightly[b];
        if (integrated[b] > kIntegratedWrap) integrated[b] -= kIntegratedWrap;
    }
}

const float* FFTDriver::SelectedSpectrum() const {
    const bool known = _fft_current_mode >= 0 && _fft_current_mode < FFTMode_Count;
    return spectra[known ? _fft_current_mode : FFTMode_Original];
}

bool FFTDriver::Evaluate(float, float& value) {
    if (!capture.IsRunning()) return false;
    const float* spectrum = SelectedSpectrum();
    value = maxValue ? std::max(0.0f, *std::max_element(spectrum, spectrum + kBinCount)) : BandMean(spectrum);
    return true;
}

float FFTDriver::BandMean(const float* spectrum) {
    if (_fftMax < _fftMin) _fftMax = _fftMin; // saved so
    // File values may lie anywhere: the band is read within the bins there
    // are, and its width cannot overflow.
    const int32_t first = std::clamp(_fftMin, 0, kBinCount - 1);
    // Limits of 10 and 20 average bins 10 to 19; 10 and 10 return bin 10 alone, avoiding a
    // division by zero.
    const int32_t end = std::clamp(_fftMax, first, kBinCount);
    if (first == end) return spectrum[first];
    float sum = 0.0f;
    for (int32_t b = first; b < end; ++b) sum += spectrum[b];
    return sum / static_cast<float>(end - first);
}

// An unknown mode gives 0 here, whereas SelectedSpectrum falls back to the original spectrum.
float FFTDriver::GetBin(int bin) const {
    const bool known = _fft_current_mode >= 0 && _fft_current_mode < FFTMode_Count;
    if (!capture.IsRunning() || !known || bin < 0 || bin >= kBinCount) return 0.0f;
    return spectra[_fft_current_mode][bin];
}
