/*
 * Drives the noise driver's editor panel through simulated input and checks that each widget
 * changes the field behind it. A draw callback is handed to the harness, which runs it for each
 * frame, finds widgets by ids scoped to the driver and sends input to them.
 */
#include "nimbar/drivers/NoiseDriver.h"

#include "support/DriverTestEffect.h"
#include "support/PanelChecks.h"

#include <gtest/gtest.h>

// Each row pairs a label with its field and the lowest and highest value its slider may give;
// integer fields state their limits as floats too.
TEST(NoiseDriverPanel, EditsTheRangeAndEveryNoiseSettingWithinItsRange) {
    PanelHarness ui;
    fxDriven effect;
    auto driver = ValueDriver<NoiseDriver>(effect);
    auto draw = [&] { driver.DrawEditor(); };
    CheckSliderRows(ui, &driver, draw,
                    {{"Min", FloatField(driver._fMin), -100.0f, 100.0f},
                     {"Max", FloatField(driver._fMax), -100.0f, 100.0f},
                     {"Period", FloatField(driver._fPeriod), 0.01f, 10.0f},
                     {"Offset", FloatField(driver._fPhase), 0.0f, 1.0f},
                     {"Octaves", IntField(driver._nOctaves), 0.0f, 8.0f},
                     {"Persistence", FloatField(driver._fPersistence), 0.0f, 1.0f},
                     {"FreezePerPeriod", IntField(driver._nFreezePerPeriod), 0.0f, 100.0f},
                     {"FreezeRatio", FloatField(driver._fFreezeRatio), 0.0f, 1.0f}});
}

TEST(NoiseDriverPanel, PicksAnEasingByNameAndKeepsAnUnnamedOne) {
    PanelHarness ui;
    fxDriven effect;
    auto driver = ValueDriver<NoiseDriver>(effect);
    auto draw = [&] { driver.DrawEditor(); };
    // The rectangle found here is used again for the second pick, which relies on the combo
    // staying in place between frames.
    const ImRect combo = ui.Locate(ui.WidgetId(&driver, "FreezeEasing"), draw);
    ASSERT_FALSE(combo.IsInverted()) << "the combo is drawn";
    ui.PickComboItem(combo, NoiseFreezeEasing_Smoothstep, draw);
    EXPECT_EQ(driver._iFreezeEasing, NoiseFreezeEasing_Smoothstep);

    // A value without a name (7 moves by the raw step position) is shown and kept.
    driver._iFreezeEasing = 7;
    for (int i = 0; i < 3; ++i) ui.Frame(draw);
    EXPECT_EQ(driver._iFreezeEasing, 7);
    ui.PickComboItem(combo, NoiseFreezeEasing_None, draw);
    EXPECT_EQ(driver._iFreezeEasing, NoiseFreezeEasing_None);
}
