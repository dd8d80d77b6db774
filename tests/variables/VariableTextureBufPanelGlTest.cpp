/*
 * Draws a texture buffer variable's editor in the panel harness, clicks one placement slider to
 * its end, resets the row with its button and checks that the viewer stays closed.
 */
#include "nimbar/variables/VariableTextureBuf.h"

#include "support/PanelChecks.h"
#include "support/PanelIds.h"

#include <gtest/gtest.h>

TEST(VariableTextureBufPanel, EditsAndResetsThePlacementRowsBesideTheViewerButton) {
    PanelHarness ui;
    VariableTextureBuf v("Paint_Buf", 32, 16);
    auto draw = [&] { v.DrawEditor(); };
    const ImRect uvX = ui.Locate(ScopedWidgetId(ui, {&v, "UV", 0}, ""), draw);
    ASSERT_FALSE(uvX.IsInverted());
    ui.Click({uvX.Max.x, uvX.GetCenter().y}, draw);
    EXPECT_EQ(v.texture.uv.x, 4.0f);
    ui.Activate(ui.WidgetId(&v, "1##UV"), draw);
    EXPECT_EQ(v.texture.uv, glm::vec4(1.0f));
    EXPECT_EQ(v.viewerOpen, 0) << "the viewer opens only when asked";
}
