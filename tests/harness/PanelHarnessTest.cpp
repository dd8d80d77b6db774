#include "support/PanelHarness.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

// A panel that leaves a stack open is caught: by Dear ImGui's own assert
// (which throws in the unit tests) or by the harness's recovery check.
TEST(PanelHarness, APanelThatLeavesAnIdOrAWindowOpenFailsTheTest) {
    {
        PanelHarness ui;
        EXPECT_ANY_THROW(ui.Frame([] { ImGui::PushID("left open"); }));
    }
    {
        PanelHarness ui;
        EXPECT_NONFATAL_FAILURE(ui.Frame([] { ImGui::Begin("Left open"); }), "Dear ImGui had to recover");
    }
}
