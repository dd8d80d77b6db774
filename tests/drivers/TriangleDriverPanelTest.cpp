/*
 * Checks that the five sliders of the triangle driver's editor write to their own fields and keep
 * to their ranges: period from 0.01, so never 0, and phase and symmetry as shares from 0 to 1.
 */
#include "nimbar/drivers/TriangleDriver.h"

#include "support/DriverTestEffect.h"
#include "support/PanelChecks.h"

#include <gtest/gtest.h>

TEST(TriangleDriverPanel, EditsTheRangePeriodPhaseAndSymmetryWithinTheirRanges) {
    PanelHarness ui;
    fxDriven effect;
    auto driver = ValueDriver<TriangleDriver>(effect);
    auto draw = [&] { driver.DrawEditor(); };
    CheckSliderRows(ui, &driver, draw,
                    {{"Min", FloatField(driver._fMin), -100.0f, 100.0f},
                     {"Max", FloatField(driver._fMax), -100.0f, 100.0f},
                     {"Period", FloatField(driver._fPeriod), 0.01f, 10.0f},
                     {"Phase", FloatField(driver._fPhase), 0.0f, 1.0f},
                     {"Symmetry", FloatField(driver._fSymmetry), 0.0f, 1.0f}});
}
