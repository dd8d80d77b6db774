#include "platform/UiBackend.h"
#include "support/GlEnvironment.h"
#include "support/GlReadBack.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui.h>

// A frame through both back ends on the shared window: the display takes the
// window's size, the frame draws where its widgets are, and the GL state the
// renderer touched is restored.
TEST(UiBackendGl, DrawsAFrameOfTheWindowIntoTheBoundFramebuffer) {
    ImGuiContext* context = ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    ASSERT_TRUE(platform::InitUiBackend(GlTestWindow()));
    TestTarget target(256, 256);
    // The state the renderer must give back, whatever a test before left.
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glUseProgram(0);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ImVec2 displaySize;
    for (int frame = 0; frame < 2; ++frame) { // a new window may sit out its first frame
        platform::NewUiFrame();
        displaySize = ImGui::GetIO().DisplaySize;
        ImGui::SetNextWindowPos({0.0f, 0.0f});
        ImGui::SetNextWindowSize({128.0f, 128.0f});
        ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(0, 255, 0, 255));
        ImGui::Begin("Backend", nullptr, ImGuiWindowFlags_NoDecoration);
        ImGui::End();
        ImGui::PopStyleColor();
        ImGui::Render();
    }
    target.Bind();
    platform::RenderUiDrawData(ImGui::GetDrawData());
    EXPECT_EQ(displaySize.x, 256.0f);
    EXPECT_EQ(displaySize.y, 256.0f);
    // Dear ImGui's y runs down, GL's up: the window is the top-left quarter.
    EXPECT_PIXEL_NEAR(target.Pixel(64, 192), 0, 255, 0, 255);
    EXPECT_PIXEL_NEAR(target.Pixel(192, 64), 0, 0, 0, 255);
    EXPECT_EQ(GlInteger(GL_CURRENT_PROGRAM), 0);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    platform::ShutdownUiBackend();
    ImGui::DestroyContext(context);
}
