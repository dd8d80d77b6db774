/*
 * Feeds known sample blocks to the spectrum driver and compares its bins with a reference
 * transform or with values worked out by hand. The path is the same throughout: DeliverMono
 * supplies samples to the capture, Tick transforms the latest 512-sample window and updates the
 * four spectra, and Evaluate or GetBin reads one of them. The order matters, since delivered
 * samples do not show in a spectrum until the next Tick. The last tests cover starting the
 * capture, which is followed through the shared log.
 */
#include "nimbar/drivers/FFTDriver.h"

#include "nimbar/core/Log.h"
#include "nimbar/effects/framework/DriverFactory.h"
#include "platform/audio/AudioTap.h"
#include "support/AudioTestSupport.h"
#include "support/DriverTestEffect.h"
#include "support/SpectrumTestSupport.h"

#include <json/value.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

// The mean of bins [first, end) of a spectrum.
float Mean(const float* spectrum, int first, int end) {
    // The range must not be empty, or the division would be by zero.
    return std::accumulate(spectrum + first, spectrum + end, 0.0f) / static_cast<float>(end - first);
}

} // namespace

TEST(FFTDriver, TransformsTheLatestWindowLikeAReferenceTransform) {
    SpectrumTestAudio audio;
    fxDriven effect;
    auto driver = ValueDriver<FFTDriver>(effect);
    ASSERT_TRUE(driver.IsCapturing());
    // The fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
    std::vector<float> mono = Sine(12, 0.5f);
    // The noise puts energy into all bins, so the comparison covers more than the one peak of a
    // sine.
    for (float& s : mono) s += noise(random);
    DeliverMono(mono);
    driver.Tick();
    const std::vector<float> expected = ReferenceSpectrum(mono);
    const float* original = driver.GetSpectrum(FFTMode_Original);
    for (int b = 0; b < FFTDriver::kBinCount; ++b) EXPECT_NEAR(original[b], expected[static_cast<size_t>(b)], 1e-4f) << b;
    EXPECT_NEAR(original[12], 1.0f, 0.02f) << "a sine of amplitude 0.5 reads 1";
    EXPECT_FLOAT_EQ(driver.GetBin(12), original[12]);
}

TEST(FFTDriver, ReadsTheBandOfTheChosenSpectrum) {
    SpectrumTestAudio audio;
    struct Case {
        const char* what;
        int32_t min, max, mode;
        int first, end;     // the bins averaged
        int32_t maxAfter;   // _fftMax afterwards
    };
    // The end bin is exclusive, but a band that is empty or reversed still reads one bin. An end
    // below the start is raised to the start and stored, so 10 and 5 read bin 10 and leave _fftMax
    // at 10. Clamping to the 256 bins affects only the reading: 300 and 400 read bin 255, and
    // _fftMax stays 400.
    for (const Case& c : std::initializer_list<Case>{
             {"defaults: bins 10 .. 19 of Original", 10, 20, 0, 10, 20, 20},
             {"a band ending before its start ends at it: bin 10", 10, 5, 0, 10, 11, 10},
             {"an unknown mode reads Original", 10, 20, 7, 10, 20, 20},
             {"a negative mode reads Original", 3, 6, -1, 3, 6, 6},
             {"Smoothed", 10, 20, 1, 10, 20, 20},
             {"one bin", 12, 12, 0, 12, 13, 12},
             {"the whole 32-bit range reads all bins", INT32_MIN, INT32_MAX, 2, 0, 256, INT32_MAX},
             {"beyond the bins: the last", 300, 400, 0, 255, 256, 400},
             {"before the bins: from the first", -5, 3, 0, 0, 3, 3},
             {"both before the bins: the first", -7, -7, 0, 0, 1, -7},
             {"reversed extremes: the last", INT32_MAX, INT32_MIN, 0, 255, 256, INT32_MAX},
         }) {
        SCOPED_TRACE(c.what);
        fxDriven effect;
        auto driver = ValueDriver<FFTDriver>(effect);
        DeliverMono(Sine(12, 0.5f));
        driver.Tick();
        // Set after the Tick, because the band and the mode only choose what Evaluate reads and do
        // not affect the transform.
        driver._fftMin = c.min;
        driver._fftMax = c.max;
        driver._fft_current_mode = c.mode;
        // Modes outside the known ones fall back to Original, so the expected mean is taken from
        // there.
        const bool known = c.mode >= 0 && c.mode < FFTMode_Count;
        const float* spectrum = driver.GetSpectrum(known ? static_cast<FFTMode>(c.mode) : FFTMode_Original);
        EXPECT_FLOAT_EQ(EvaluateAt(driver, 0.0f), Mean(spectrum, c.first, c.end));
        EXPECT_EQ(driver._fftMax, c.maxAfter);
        // Only the upper end may be corrected. The lower one stays as given, even at INT32_MIN.
        EXPECT_EQ(driver._fftMin, c.min);
    }
}

TEST(FFTDriver, MaxValueGivesTheLargestBinAndBinsOutsideTheSpectrumReadZero) {
    SpectrumTestAudio audio;
    fxDriven effect;
    auto driver = ValueDriver<FFTDriver>(effect);
    DeliverMono(Sine(40, 0.25f));
    driver.Tick();
    driver.maxValue = true;
    // A sine reads twice its amplitude, so 0.25 gives 0.5. The default band of bins 10 to 19 does
    // not hold bin 40, which shows that the maximum ignores the band.
    EXPECT_NEAR(EvaluateAt(driver, 0.0f), 0.5f, 0.01f);
    EXPECT_FLOAT_EQ(EvaluateAt(driver, 0.0f), driver.GetBin(40));
    for (int bin : {-1, 256, INT_MIN, INT_MAX}) EXPECT_EQ(driver.GetBin(bin), 0.0f) << bin;
    driver._fft_current_mode = 7;
    // Evaluate and GetBin differ here: for an unknown mode the first falls back to Original, the
    // second gives 0.
    EXPECT_EQ(driver.GetBin(40), 0.0f) << "the histogram of an unknown mode is empty";
}

TEST(FFTDriver, SmoothsIntegratesAndWrapsOverTicks) {
    SpectrumTestAudio audio;
    fxDriven effect;
    auto driver = ValueDriver<FFTDriver>(effect);
    DeliverMono(Sine(12, 0.5f));
    driver.Tick();
    const float o = driver.GetSpectrum(FFTMode_Original)[12];
    float integrated = 0.0f;
    for (int tick = 1; tick <= 6; ++tick) {
        SCOPED_TRACE(tick);
        if (tick > 1) driver.Tick(); // nothing new arrives: the window holds
        // Each tick keeps 0.6 of the old value and adds 0.4 of the new one. Starting from 0 with a
        // constant input o, that gives 0.4 o after one tick and 0.64 o after two, which is o * (1
        // - 0.6^tick). Smoothed does the same with 0.9 and 0.1.
        const float slightly = o * (1.0f - std::pow(0.6f, static_cast<float>(tick)));
        // Integrated adds up the SlightlySmoothed values, each taken after its own update in the
        // same tick.
        integrated += slightly;
        EXPECT_FLOAT_EQ(driver.GetSpectrum(FFTMode_Original)[12], o);
        EXPECT_NEAR(driver.GetSpectrum(FFTMode_Smoothed)[12], o * (1.0f - std::pow(0.9f, static_cast<float>(tick))), 1e-5f);
        EXPECT_NEAR(driver.GetSpectrum(FFTMode_SlightlySmoothed)[12], slightly, 1e-5f);
        EXPECT_NEAR(driver.GetSpectrum(FFTMode_Integrated)[12], integrated, 1e-4f);
    }

    // Silence arrives: Smoothed decays by 0.9 and SlightlySmoothed by 0.6 a tick.
    DeliverMono(std::vector<float>(SpectrumCapture::kWindowSize, 0.0f));
    for (int tick = 0; tick < 3; ++tick) {
        // Both values are copied before Tick, which overwrites the spectra they are compared with.
        const float smoothed = driver.GetSpectrum(FFTMode_Smoothed)[12];
        const float slightly = driver.GetSpectrum(FFTMode_SlightlySmoothed)[12];
        driver.Tick();
        EXPECT_EQ(driver.GetSpectrum(FFTMode_Original)[12], 0.0f);
        EXPECT_FLOAT_EQ(driver.GetSpectrum(FFTMode_Smoothed)[12], 0.9f * smoothed);
        EXPECT_FLOAT_EQ(driver.GetSpectrum(FFTMode_SlightlySmoothed)[12], 0.6f * slightly);
    }
}

TEST(FFTDriver, TheIntegratedSpectrumWrapsPast1024) {
    SpectrumTestAudio audio;
    fxDriven effect;
    auto driver = ValueDriver<FFTDriver>(effect);
    driver._fAmplification = 300.0f; // bin 12 reads 600
    driver.Tick();                   // the callback's gain follows at a tick
    DeliverMono(Sine(12, 1.0f));
    float previous = 0.0f;
    int wraps = 0;
    // SlightlySmoothed climbs towards 600 as 240, 384, 470.4 and so on. The sum is 240, then 624,
    // and the third tick reaches 1094.4, which wraps to 70.4. Ten ticks are enough for the three
    // wraps required below.
    for (int tick = 0; tick < 10; ++tick) {
        driver.Tick();
        const float slightly = driver.GetSpectrum(FFTMode_SlightlySmoothed)[12];
        const float integrated = driver.GetSpectrum(FFTMode_Integrated)[12];
        ASSERT_GE(integrated, 0.0f);
        ASSERT_LE(integrated, FFTDriver::kIntegratedWrap);
        if (previous + slightly > FFTDriver::kIntegratedWrap) {
            ++wraps;
            // Wrapping subtracts the limit and keeps the remainder, so a restart from 0 would fail
            // here.
            EXPECT_NEAR(integrated, previous + slightly - FFTDriver::kIntegratedWrap, 1e-3f) << tick;
        } else {
            EXPECT_NEAR(integrated, previous + slightly, 1e-3f) << tick;
        }
        previous = integrated;
    }
    EXPECT_GE(wraps, 3);
}

TEST(FFTDriver, ABlockLongerThanTheWindowFillsItWithItsFirst512Frames) {
    SpectrumTestAudio audio;
    fxDriven effect;
    auto driver = ValueDriver<FFTDriver>(effect);
    DeliverMono(Sine(30, 0.5f)); // an older window, wholly replaced
    std::vector<float> block = Sine(12, 0.5f);
    block.resize(1000, 0.75f);   // frames after the 512th are not used
    DeliverMono(block);
    driver.Tick();
    // The reference uses the sine alone. Any of the older window or of the 0.75 tail in the result
    // would show as a difference.
    const std::vector<float> expected = ReferenceSpectrum(Sine(12, 0.5f));
    for (int b = 0; b < FFTDriver::kBinCount; ++b)
        EXPECT_NEAR(driver.GetSpectrum(FFTMode_Original)[b], expected[static_cast<size_t>(b)], 1e-4f) << b;
}

TEST(FFTDriver, ShortBlocksShiftTheWindowAndTheAmplificationAppliesFromLoadOn) {
    SpectrumTestAudio audio;
    fxDriven effect;
    auto driver = ValueDriver<FFTDriver>(effect);
    Json::Value json;
    json["_fAmplification"] = 2.0;
    // No Tick comes between Load and the blocks, so Load itself has to hand the gain to the
    // capture.
    driver.Load(json);
    const std::vector<float> sine = Sine(12, 0.25f);
    // Three blocks of 200, 200 and 112 frames make the window, oldest first.
    for (auto [first, count] : {std::pair{0, 200}, {200, 200}, {400, 112}})
        DeliverMono(std::vector<float>(sine.begin() + first, sine.begin() + first + count));
    driver.Tick();
    std::vector<float> amplified = sine;
    // The gain acts on the samples before the transform, so the reference is computed from samples
    // that are already doubled.
    for (float& s : amplified) s *= 2.0f;
    const std::vector<float> expected = ReferenceSpectrum(amplified);
    for (int b = 0; b < FFTDriver::kBinCount; ++b)
        EXPECT_NEAR(driver.GetSpectrum(FFTMode_Original)[b], expected[static_cast<size_t>(b)], 1e-4f) << b;
}

TEST(FFTDriver, ACaptureThatCannotStartLogsTheStepAndGivesNoValue) {
    // SDL reads this variable when it opens audio, so it must be set before the driver is created.
    // A name that SDL does not know makes the start fail.
    ScopedEnvironment unknown("SDL_AUDIODRIVER", "no-such-driver");
    Log::Get().Clear();
    fxDriven effect;
    // A value other than 0 makes a stray write by Apply visible.
    effect.value = 0.25f;
    effect.localTime = 1.0f;
    std::unique_ptr<NoneDriver> made = DriverFactory::Create(&effect, DriverType_FFT, effect.Attribute("Value"));
    auto* driver = dynamic_cast<FFTDriver*>(made.get());
    ASSERT_NE(driver, nullptr);
    EXPECT_FALSE(driver->IsCapturing());
    const std::string log = Log::Get().GetText();
    EXPECT_NE(log.find("[FFT] Failed to initialize context: -6"), std::string::npos) << log;
    EXPECT_EQ(log.find("[FFT] Selected capture device"), std::string::npos) << log;
    driver->Tick();
    float value = 0.0f;
    // Evaluate reports false instead of giving 0, and Apply then skips the write. Ticking without
    // a capture must also be harmless.
    EXPECT_FALSE(driver->Evaluate(0.0f, value));
    driver->Apply();
    EXPECT_EQ(effect.value, 0.25f) << "the attribute keeps its own value";
    EXPECT_EQ(driver->GetBin(12), 0.0f);
}

TEST(FFTDriver, LogsEachStepOfAStartAndListensToTheTap) {
    SpectrumTestAudio audio;
    // The start is logged while the driver is being constructed, so the log is cleared just before
    // that.
    Log::Get().Clear();
    fxDriven effect;
    auto driver = ValueDriver<FFTDriver>(effect);
    const std::string log = Log::Get().GetText();
    EXPECT_NE(log.find("[FFT] Context initialized, backend is 'dummy'"), std::string::npos) << log;
    EXPECT_NE(log.find(std::string("[FFT] Selected capture device: ") + platform::AudioTap::kName), std::string::npos)
        << log;
    // The factory's driver is the same kind, with the whole id kept.
    std::unique_ptr<NoneDriver> made = DriverFactory::Create(&effect, 256 + DriverType_FFT, effect.Attribute("Value"));
    ASSERT_NE(dynamic_cast<FFTDriver*>(made.get()), nullptr);
    // The id is 256 + 6 = 262. The whole number is kept in _eType, and runtimeType holds the 6
    // that chose the class.
    EXPECT_EQ(made->_eType, 262);
    EXPECT_EQ(made->runtimeType, DriverType_FFT);
}
