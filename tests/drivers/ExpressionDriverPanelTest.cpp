/*
 * Drives the expression driver's panel through a headless harness and checks the effect on the
 * driver itself. A test builds a driver on a test effect, wraps DrawEditor in a lambda, and lets
 * the harness draw frames and send clicks or text. Slider rows come from the driver's variable
 * list, which evaluation fills from the formula.
 */
#include "nimbar/drivers/ExpressionDriver.h"

#include "nimbar/core/Log.h"
#include "support/AudioTestSupport.h"
#include "support/DriverTestEffect.h"
#include "support/PanelChecks.h"

#include <gtest/gtest.h>

#include <string>

TEST(ExpressionDriverPanel, ShowsTheLinkTheFormulaAndASliderPerUserVariable) {
    PanelHarness ui;
    fxDriven effect;
    auto driver = ValueDriver<ExpressionDriver>(effect);
    driver._sExpression = "a*x+b";
    EvaluateAt(driver, 0.0f); // lists a and b
    auto draw = [&] { driver.DrawEditor(); };
    // "c##2" is asked for but not expected: there is one row per listed variable, and the suffix
    // is the variable's index.
    EXPECT_EQ(DrawnLabels(ui, &driver, draw, {"Exprtk help", "Expression", "a##0", "b##1", "c##2"}),
              (std::vector<std::string>{"Exprtk help", "Expression", "a##0", "b##1"}));
    CheckSliderRows(ui, &driver, draw,
                    {{"a##0", FloatField(driver.userVariables[0].value), -10.0f, 10.0f},
                     {"b##1", FloatField(driver.userVariables[1].value), -10.0f, 10.0f}});
}

TEST(ExpressionDriverPanel, TypingIntoTheFormulaChangesItsText) {
    PanelHarness ui;
    fxDriven effect;
    auto driver = ValueDriver<ExpressionDriver>(effect);
    driver._sExpression = "x";
    auto draw = [&] { driver.DrawEditor(); };
    const ImRect field = ui.Locate(ui.WidgetId(&driver, "Expression"), draw);
    ASSERT_FALSE(field.IsInverted());
    ui.Click(field.GetCenter(), draw); // the cursor goes after the short text
    ui.Type("*2", draw);
    EXPECT_EQ(driver._sExpression, "x*2");
    // The edited text is compiled at the next evaluation: 1.5 * 2 = 3.
    EXPECT_FLOAT_EQ(EvaluateAt(driver, 1.5f), 3.0f);
}

TEST(ExpressionDriverPanel, TheHelpLinkNamesItsAddressWhenNoBrowserStarts) {
    PanelHarness ui;
    fxDriven effect;
    auto driver = ValueDriver<ExpressionDriver>(effect);
    auto draw = [&] { driver.DrawEditor(); };
    // With an empty PATH no browser program can be found, which forces the fallback that logs the
    // address.
    ScopedEnvironment noPrograms("PATH", "");
    Log::Get().Clear();
    ui.Activate(ui.WidgetId(&driver, "Exprtk help"), draw);
    const std::string log = Log::Get().GetText();
    EXPECT_NE(log.find("[Expression]"), std::string::npos) << log;
    EXPECT_NE(log.find(ExpressionDriver::kHelpAddress), std::string::npos) << log;
}
