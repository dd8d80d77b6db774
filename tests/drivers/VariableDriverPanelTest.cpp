/*
 * Edits a variable driver through its panel: offset and scale by typing, the source by clicking
 * through the variable tree, and then evaluates the result.
 */
#include "nimbar/drivers/VariableDriver.h"

#include "nimbar/variables/VariableColor.h"
#include "nimbar/variables/VariableFloat.h"
#include "support/DriverTestEffect.h"
#include "support/PanelChecks.h"
#include "support/PanelIds.h"
#include "support/VariableTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

TEST(VariableDriverPanel, EditsOffsetAndScaleAndPicksTheSource) {
    FreshVariableLists lists;
    VariableItem* mesh = VariableManager::Add(std::make_unique<VariableFloat>("Mesh_Var", "a|warp_length"));
    mesh->values[1] = 0.25f;
    PanelHarness ui;
    fxDriven effect;
    VariableDriver driver(&effect, effect.Attribute("Value"));
    // Matches no variable, so the driver has no valid source until the picker sets one.
    driver._sVarName = "Nothing";
    auto draw = [&] { driver.DrawEditor(); };

    TypeIntoField(ui, ui.Locate(ui.WidgetId(&driver, "Offset"), draw), "1.5", draw);
    EXPECT_EQ(driver._fOffset, 1.5f);
    TypeIntoField(ui, ui.Locate(ui.WidgetId(&driver, "Scale"), draw), "-2", draw);
    EXPECT_EQ(driver._fScale, -2.0f);
    EXPECT_FALSE(driver.valid);

    // The picker: open the variable's node, click its element.
    const ImRect node = LocateInColumn(ui, ScopedWidgetId(ui, {&driver, "Variable Selection"}, mesh), TreeColumn(1), draw);
    ASSERT_FALSE(node.IsInverted());
    ui.Click(node.GetCenter(), draw);
    const ImRect element =
        LocateInColumn(ui, ScopedWidgetId(ui, {&driver, "Variable Selection", mesh, 1}, "warp_length"), TreeColumn(2), draw);
    ASSERT_FALSE(element.IsInverted());
    ui.Click(element.GetCenter(), draw);
    EXPECT_TRUE(driver.valid);
    EXPECT_EQ(driver.source, mesh);
    EXPECT_EQ(driver.component, 1);
    EXPECT_EQ(driver._sVarName, "Mesh_Var.warp_length");
    // The offset is added before scaling: (0.25 + 1.5) x -2 = -3.5. Scaling first would give 1.
    EXPECT_EQ(EvaluateAt(driver, 0.0f), (0.25f + 1.5f) * -2.0f);
}
