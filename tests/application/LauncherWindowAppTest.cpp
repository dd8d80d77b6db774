// The launcher's own window, in this process under Xvfb: a viewer's press on
// "START DEMO" is queued from inside the launcher's frame (onDemoOptions runs
// there), and a closed window is asked for the same way.
#include "nimbar/application/Application.h"
#include "nimbar/application/DisplayConnection.h"
#include "nimbar/application/Launcher.h"
#include "nimbar/application/LauncherFrame.h"
#include "nimbar/core/JsonRead.h"
#include "support/ScopedWorkingDirectory.h"
#include "veltrions/tesmar/Demo.h"

#include <GLFW/glfw3.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <string>

#include <unistd.h>

namespace {

// The line "LauncherConfig.json" of the working directory holds; "<none>" without one.
std::string StoredLine(const ScopedWorkingDirectory& dir) {
    Json::Value root;
    if (!JsonRead::Parse(dir.ReadFile("LauncherConfig.json"), root)) return "<none>";
    std::string line = "<none>";
    if (const Json::Value* store = JsonRead::Member(root, "LauncherConfig")) JsonRead::Read(*store, "sCmdLine", line);
    return line;
}

// Demo options that do what a viewer would after `frames` frames: press
// "START DEMO" (queued as keyboard navigation would activate it) or close the window.
enum class Viewer { PressesStart, ClosesTheWindow };
std::function<std::string(const char*)> ActAfter(int frames, Viewer viewer, std::string* processLine = nullptr) {
    return [frames, viewer, processLine, count = 0](const char* processCommandLine) mutable {
        if (processLine) *processLine = processCommandLine;
        if (++count == frames) {
            if (viewer == Viewer::PressesStart)
                ImGui::ActivateItem(ImGui::GetID(Launcher::kStartLabel));
            else
                glfwSetWindowShouldClose(glfwGetCurrentContext(), GLFW_TRUE);
        }
        return std::string();
    };
}

class LauncherWindow : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ConnectToTheDisplay());
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 5);
        glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
        glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
        tesmar::FillSettings(settings);
    }
    void TearDown() override { glfwTerminate(); }

    ScopedWorkingDirectory dir;
    AppSettings settings;
};

} // namespace

TEST_F(LauncherWindow, StartDemoReturnsTrueWithTheComposedLineStoredForTheNextStart) {
    std::string processLine;
    settings.onDemoOptions = ActAfter(3, Viewer::PressesStart, &processLine);
    std::string line = "-win -nosync";
    EXPECT_TRUE(Launcher::Run(settings, line, settings.launcherWidth, settings.launcherHeight));
    EXPECT_EQ(processLine, "-win -nosync");
    EXPECT_EQ(line, " -win -size1920x1080 -nosync");
    EXPECT_EQ(StoredLine(dir), " -win -size1920x1080 -nosync");

    // The second start in this process opens with the first one's line.
    settings.onDemoOptions = ActAfter(2, Viewer::PressesStart);
    line = "-ratio4/3";
    EXPECT_TRUE(Launcher::Run(settings, line, settings.launcherWidth, settings.launcherHeight));
    EXPECT_EQ(line, " -win -size1920x1080 -ratio4/3 -nosync");
    EXPECT_EQ(StoredLine(dir), " -win -size1920x1080 -ratio4/3 -nosync");
}

TEST_F(LauncherWindow, AClosedWindowReturnsFalseAndStillStoresTheLine) {
    settings.onDemoOptions = ActAfter(2, Viewer::ClosesTheWindow);
    std::string line = "-size640x480";
    EXPECT_FALSE(Launcher::Run(settings, line, settings.launcherWidth, settings.launcherHeight));
    EXPECT_EQ(line, " -size640x480");
    EXPECT_EQ(StoredLine(dir), " -size640x480");
}

TEST_F(LauncherWindow, AClosedWindowEndsStartUpWithExitCodeOneBeforeTheMainWindow) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    settings.onDemoOptions = ActAfter(2, Viewer::ClosesTheWindow);
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO); // the log, where the death test reads
            Application::Get().Init(settings);
        },
        testing::ExitedWithCode(1),
        testing::AllOf(testing::HasSubstr("GLFW Version"), testing::Not(testing::HasSubstr("OpenGL Version"))));
}
