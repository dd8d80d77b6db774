#include "support/GlEnvironment.h"
#include "support/PanelHarness.h"

#include <gtest/gtest.h>

// The harness's own checks: input reaches the widgets and the GL back end
// draws the frame where the widget is, leaving the GL state it found.
TEST(PanelHarnessGl, AClickReachesAButtonAndTheFrameDrawsWhereTheButtonIs) {
    PanelHarness ui(PanelHarness::WithGl, {128.0f, 128.0f});
    ImGui::GetStyle().Colors[ImGuiCol_WindowBg] = {0.0f, 0.0f, 0.0f, 1.0f};
    int clicks = 0;
    ImRect button;
    auto draw = [&] {
        ImGui::PushStyleColor(ImGuiCol_Button, IM_COL32(255, 0, 0, 255));
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, IM_COL32(255, 0, 0, 255));
        ImGui::PushStyleColor(ImGuiCol_ButtonActive, IM_COL32(255, 0, 0, 255));
        if (ImGui::Button("Go", {64.0f, 64.0f})) ++clicks;
        ImGui::PopStyleColor(3);
        button = PanelHarness::LastItemRect();
    };
    ui.Frame(draw);
    ui.Click(button.GetCenter(), draw);
    EXPECT_EQ(clicks, 1);

    TestTarget target(128, 128);
    // The state the renderer must give back, whatever a test before left.
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glUseProgram(0);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ui.MoveMouse({-100.0f, -100.0f});
    ui.Frame(draw);
    ui.DrawWithGl();
    // ImGui's y runs down, GL's up.
    const ImVec2 c = button.GetCenter();
    EXPECT_PIXEL_NEAR(target.Pixel(int(c.x), 128 - int(c.y)), 255, 0, 0, 255);
    EXPECT_PIXEL_NEAR(target.Pixel(120, 8), 0, 0, 0, 255);
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}
