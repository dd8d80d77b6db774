/*
 * Drives the sinus driver's editor through a simulated panel. The tests check that edits reach the
 * fields within their slider ranges, that the wave count decides which rows are drawn, and that
 * the random button fills the waves from the shared runtime generator in a fixed order.
 */
#include "nimbar/drivers/SinusDriver.h"

#include "platform/RuntimeRandom.h"
#include "support/DriverTestEffect.h"
#include "support/PanelChecks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The per-wave labels of all four waves.
std::vector<std::string> WaveLabels() {
    // Grouped by kind, then by wave: Period1 to Period4, then the phases, then the amplitudes. The
    // expected row lists follow the same order.
    std::vector<std::string> labels;
    for (const char* name : {"Period", "Phase", "Amplitude"})
        for (int k = 1; k <= 4; ++k) labels.push_back(name + std::to_string(k));
    return labels;
}

} // namespace

TEST(SinusDriverPanel, EditsTheRangeTheCountAndEachWaveWithinTheirRanges) {
    PanelHarness ui;
    fxDriven effect;
    auto driver = ValueDriver<SinusDriver>(effect);
    // Two waves are the fewest that bring up the amplitude rows, which a single wave does not
    // show.
    driver._Count = 2;
    auto draw = [&] { driver.DrawEditor(); };
    CheckSliderRows(ui, &driver, draw,
                    {{"Min", FloatField(driver._fMin), -100.0f, 100.0f},
                     {"Max", FloatField(driver._fMax), -100.0f, 100.0f},
                     {"Period1", FloatField(driver._Period[0]), 0.01f, 10.0f},
                     {"Phase1", FloatField(driver._Phase[0]), 0.0f, 1.0f},
                     {"Amplitude1", FloatField(driver._AmplitudeFactor[0]), 0.01f, 1.0f},
                     {"Period2", FloatField(driver._Period[1]), 0.01f, 10.0f},
                     {"Phase2", FloatField(driver._Phase[1]), 0.0f, 1.0f},
                     {"Amplitude2", FloatField(driver._AmplitudeFactor[1]), 0.01f, 1.0f},
                     {"Count", IntField(driver._Count), 1.0f, 4.0f}});
}

TEST(SinusDriverPanel, ShowsARowPerUsedWaveAndAmplitudesOnlyForSeveral) {
    struct Case {
        int32_t count;
        std::vector<std::string> rows;
    };
    for (const Case& c : std::initializer_list<Case>{
             {1, {"Period1", "Phase1"}},
             {3, {"Period1", "Period2", "Period3", "Phase1", "Phase2", "Phase3", "Amplitude1", "Amplitude2",
                  "Amplitude3"}},
             // Loaded counts outside 1..4: the four waves the driver holds, or none.
             {9, WaveLabels()},
             {-3, {}},
         }) {
        SCOPED_TRACE(c.count);
        PanelHarness ui;
        fxDriven effect;
        auto driver = ValueDriver<SinusDriver>(effect);
        driver._Count = c.count;
        auto draw = [&] { driver.DrawEditor(); };
        EXPECT_EQ(DrawnLabels(ui, &driver, draw, WaveLabels()), c.rows);
        EXPECT_EQ(driver._Count, c.count) << "drawing leaves a loaded count as it is";
    }
}

TEST(SinusDriverPanel, RandomValuesDrawsPeriodPhaseAndAmplitudeOfEachWaveInTurn) {
    // Records the 12 numbers the button will use, three for each of four waves; the second reset
    // below makes the generator repeat them. Another draw between that reset and the click would
    // shift the expected values.
    platform::ResetRuntimeRand();
    std::vector<float> draws;
    for (int i = 0; i < 12; ++i) draws.push_back(static_cast<float>(platform::RuntimeRand()) / 32768.0f);

    PanelHarness ui;
    fxDriven effect;
    auto driver = ValueDriver<SinusDriver>(effect);
    auto draw = [&] { driver.DrawEditor(); };
    platform::ResetRuntimeRand();
    ui.Activate(ui.WidgetId(&driver, "Random Values"), draw);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        // Wave k uses draws 3k, 3k + 1 and 3k + 2, so the second wave takes draws 3 to 5. A draw
        // of 0.5 would give period 5, phase 0.5 or amplitude 0.55. The four waves are filled
        // although the count is 1.
        EXPECT_FLOAT_EQ(driver._Period[k], 1.0f + 8.0f * draws[static_cast<size_t>(3 * k)]);
        EXPECT_FLOAT_EQ(driver._Phase[k], draws[static_cast<size_t>(3 * k + 1)]);
        EXPECT_FLOAT_EQ(driver._AmplitudeFactor[k], 0.1f + 0.9f * draws[static_cast<size_t>(3 * k + 2)]);
    }
    EXPECT_EQ(driver._Count, 1) << "the count stays";
}
