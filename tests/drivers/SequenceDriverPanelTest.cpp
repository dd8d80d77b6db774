/*
 * Clicks the two checkboxes of the sequence driver's editor and types into the upper end of its
 * map, checking that each edit reaches its own field.
 */
#include "nimbar/drivers/SequenceDriver.h"

#include "support/DriverTestEffect.h"
#include "support/PanelChecks.h"
#include "support/PanelIds.h"

#include <gtest/gtest.h>

TEST(SequenceDriverPanel, SwitchesFadeAndRemappingAndEditsTheMap) {
    PanelHarness ui;
    fxDriven effect;
    SequenceDriver driver(&effect, effect.Attribute("Value"));
    auto draw = [&] { driver.DrawEditor(); };
    // Both checkboxes are located before the first click, so the second click relies on the first
    // one not moving the rows.
    const std::map<ImGuiID, ImRect> widgets = ui.MapWidgets(draw);
    for (const char* label : {"Modulated by sequence fade", "Remapped from 0-1 to"}) {
        SCOPED_TRACE(label);
        const auto found = widgets.find(ui.WidgetId(&driver, label));
        ASSERT_NE(found, widgets.end());
        ui.Click(found->second.GetCenter(), draw);
    }
    EXPECT_TRUE(driver._bModulatedByFade);
    EXPECT_TRUE(driver._bRemapping);
    const ImRect low = ui.Locate(ScopedWidgetId(ui, {&driver, "Map", 0}, ""), draw);
    TypeIntoField(ui, LocateBeside(ui, low, ScopedWidgetId(ui, {&driver, "Map", 1}, ""), draw), "4", draw);
    EXPECT_EQ(driver._fMap[1], 4.0f);
    EXPECT_EQ(driver._fMap[0], 0.0f);
}
