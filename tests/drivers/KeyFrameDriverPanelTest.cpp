/*
 * Operates the key frame driver's panel as a user would and reads the results back from the
 * driver. Widgets are found by labels that end in the key's row index, so a label refers to a
 * different key once the keys are sorted again or one is deleted. The tests cover the
 * interpolation parameters, editing keys in their rows and creating a key from the effect's
 * current state.
 */
#include "nimbar/drivers/KeyFrameDriver.h"

#include "support/DriverTestEffect.h"
#include "support/PanelChecks.h"
#include "support/PanelIds.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The driver keeps working on the given effect, so the effect must outlive it. Distinct ticks and
// values make it possible to tell which key an edit reached.
std::unique_ptr<KeyFrameDriver> Keyed(fxDriven& effect) {
    auto driver = std::make_unique<KeyFrameDriver>(&effect, effect.Attribute("Value"));
    driver->SetKeys({{0, 1.0f, 1}, {60, 2.0f, 2}, {120, 3.0f, 3}});
    return driver;
}

} // namespace

TEST(KeyFrameDriverPanel, PicksAModeAndShowsTheParametersItUses) {
    struct Case {
        int32_t mode;
        std::vector<std::string> rows;
    };
    const std::vector<std::string> parameters = {"Amplitude", "Attenuation", "Power"};
    // A parameter row appears only for the modes that use it, so Linear and the unknown mode 9
    // show none.
    for (const Case& c : std::initializer_list<Case>{
             {KeyFrameInterpolation_Linear, {}},
             {KeyFrameInterpolation_Bounce, {"Amplitude", "Attenuation"}},
             {KeyFrameInterpolation_EasyIn, {"Power"}},
             {KeyFrameInterpolation_EasyInOut, {"Power"}},
             {9, {}}, // a mode a file gave: shown as its number
         }) {
        SCOPED_TRACE(c.mode);
        PanelHarness ui;
        fxDriven effect;
        auto driver = Keyed(effect);
        driver->_eInterpolation = c.mode;
        auto draw = [&] { driver->DrawEditor(); };
        EXPECT_EQ(DrawnLabels(ui, driver.get(), draw, parameters), c.rows);
        // Drawing must not replace a mode that the combo cannot name, or opening the panel would
        // alter loaded data.
        EXPECT_EQ(driver->_eInterpolation, c.mode);
    }

    PanelHarness ui;
    fxDriven effect;
    auto driver = Keyed(effect);
    auto draw = [&] { driver->DrawEditor(); };
    const ImRect combo = ui.Locate(ui.WidgetId(driver.get(), "Interpolation"), draw);
    ASSERT_FALSE(combo.IsInverted());
    ui.PickComboItem(combo, KeyFrameInterpolation_Bounce, draw);
    EXPECT_EQ(driver->_eInterpolation, KeyFrameInterpolation_Bounce);
    // The two rows edit the first two entries of _fParams, each with its own range: Amplitude may
    // be negative, Attenuation may not.
    CheckSliderRows(ui, driver.get(), draw,
                    {{"Amplitude", FloatField(driver->_fParams[0]), -1.0f, 1.0f},
                     {"Attenuation", FloatField(driver->_fParams[1]), 0.0f, 1.0f}});
}

TEST(KeyFrameDriverPanel, EditsMovesAndDeletesKeysInTheirRows) {
    PanelHarness ui;
    fxDriven effect;
    auto driver = Keyed(effect);
    auto draw = [&] { driver->DrawEditor(); };

    // The tick field of row 1 serves as the anchor for finding the value field beside it.
    const ImRect tick1 = ui.Locate(ui.WidgetId(driver.get(), "##Tick1"), draw);
    TypeIntoField(ui, LocateBeside(ui, tick1, ui.WidgetId(driver.get(), "##Value1"), draw), "5.5", draw);
    EXPECT_EQ(driver->GetKeys()[1].value, 5.5f);

    // A new tick moves the key; the rows follow the sorted keys.
    TypeIntoField(ui, ui.Locate(ui.WidgetId(driver.get(), "##Tick0"), draw), "90", draw);
    EXPECT_EQ(TicksOf(*driver), (std::vector<int32_t>{60, 90, 120}));
    // The key moved from tick 0 to 90 is now at index 1 and still has its value 1, so tick and
    // value travel together.
    EXPECT_EQ(driver->GetKeys()[1].value, 1.0f);

    // Row 2 is the key at tick 120 after the sort, and deleting it leaves the other two in order.
    ui.Activate(ui.WidgetId(driver.get(), "Delete##2"), draw);
    EXPECT_EQ(TicksOf(*driver), (std::vector<int32_t>{60, 90}));
}

TEST(KeyFrameDriverPanel, CreatesAKeyAtTheCurrentTickOrWithCtrlAtTheFirstAndWithAltAtTheLast) {
    struct Case {
        const char* what;
        bool ctrl, alt;
        int32_t tick;
    };
    // Ticks count from the start of the item. At 60 ticks a second, a local time of 0.5 gives tick
    // 30, and the span from 100 to 300 gives a last tick of 300 - 100 = 200.
    for (const Case& c : std::initializer_list<Case>{{"plain: the current tick", false, false, 30},
                                                     {"Ctrl: the first", true, false, 0},
                                                     {"Alt: the last", false, true, 200}}) {
        SCOPED_TRACE(c.what);
        ScopedTickRate rate(60.0f);
        PanelHarness ui;
        fxDriven effect;
        ItemSpan span{100, 300};
        effect.item = &span;
        effect.localTime = 0.5f;
        effect.value = 0.75f;
        KeyFrameDriver driver(&effect, effect.Attribute("Value"));
        auto draw = [&] { driver.DrawEditor(); };
        ImGuiIO& io = ImGui::GetIO();
        // The modifiers must be down while the button is activated, since they decide the tick.
        // They are released afterwards.
        io.KeyCtrl = c.ctrl;
        io.KeyAlt = c.alt;
        ui.Activate(ui.WidgetId(&driver, "###CreateKey"), draw);
        io.KeyCtrl = io.KeyAlt = false;
        ASSERT_EQ(driver.GetKeys().size(), 1u);
        EXPECT_EQ(driver.GetKeys()[0].tick, c.tick);
        // Whichever tick is chosen, the key takes the attribute's present value, here 0.75.
        EXPECT_EQ(driver.GetKeys()[0].value, 0.75f);
    }
}
