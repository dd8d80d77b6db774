#pragma once
// Driver type 6: the level of a band of the sound being played. The driver
// listens to the audio layer's tap (this process's own playback), keeps the
// last 512 mono samples and, once a frame (Tick, called by the music effect),
// turns them into a 256-bin magnitude spectrum, with three smoothed forms of
// it. Its value is the mean of the bins from _fftMin up to, not including,
// _fftMax of the spectrum chosen by _fft_current_mode (or the largest bin).
//
//   auto d = DriverFactory::Create(&effect, DriverType_FFT, attribute); // starts capturing
//   d->Tick();                       // once a frame: transform the window, smooth
//   d->Evaluate(t, v);               // the band's level; false without capture
//
// Bin b covers about b x 44100 / 512 Hz (86.1 Hz per bin). While nothing
// plays, no block arrives and the window keeps its last samples (zeros at
// first): the spectrum holds. A driver whose capture failed to start (the
// step's message is logged) gives no value; nothing is retried.
//
// Threads: the capture (SpectrumCapture) hands the window over from an
// audio thread; everything here belongs to the main thread. The callback's
// amplification follows _fAmplification after Load and at each Tick.
#include "nimbar/drivers/SpectrumCapture.h"
#include "nimbar/effects/framework/NoneDriver.h"

#include <cstdint>

enum FFTMode : int32_t {
    FFTMode_Original = 0,
    FFTMode_Smoothed = 1,         // 0.1 new + 0.9 old per tick
    FFTMode_SlightlySmoothed = 2, // 0.4 new + 0.6 old per tick
    FFTMode_Integrated = 3,       // running sum of SlightlySmoothed, wrapped at 1024
    FFTMode_Count
};

class FFTDriver : public NoneDriver {
public:
    static constexpr int kBinCount = SpectrumCapture::kBinCount; // bins of each spectrum
    static constexpr float kIntegratedWrap = 1024.0f;
    static constexpr const char* kModeNames[FFTMode_Count] = {"Original", "Smoothed", "SlightlySmoothed",
                                                              "Integrated"};

    // Registers "_fAmplification", "_fftMin", "_fftMax", "_fft_current_mode"
    // after the base keys, then starts the capture.
    FFTDriver(fxBase* effect, FxAttribute* attribute);
    ~FFTDriver() override;

    // The registered keys; the callback's amplification follows.
    void Load(const Json::Value& v) override;
    bool Evaluate(float t, float& value) override;
    void Tick() override;
    // The histogram of the chosen spectrum, "FFT Mode", "Max value", "Min",
    // "Max" (kept 0 <= Min < Max <= 256) and "Amplification".
    void DrawEditor() override;

    // Bin `bin` of the chosen spectrum; 0 without capture, for a mode outside
    // the four or a bin outside 0 .. 255.
    float GetBin(int bin) const;
    bool IsCapturing() const { return capture.IsRunning(); }
    const float* GetSpectrum(FFTMode mode) const { return spectra[mode]; }

    int32_t _fftMin = 10;               // first bin of the band
    int32_t _fftMax = 20;               // end of the band (not included)
    bool maxValue = false;              // "Max value": the largest bin instead of the band; not saved
    float _fAmplification = 1.0f;       // gain on the captured samples
    int32_t _fft_current_mode = 0;      // FFTMode read by Evaluate

private:
    const float* SelectedSpectrum() const;
    float BandMean(const float* spectrum);
    void Smooth();
    void DrawBandSliders();

    float spectra[FFTMode_Count][kBinCount] = {};
    SpectrumCapture capture; // last: it stops listening before the rest goes
};
