// Closing the window while the loader bar shows ends the process at the next
// uncached read with exit code -1 (255 as the parent sees it). The test runs
// in a child process of its own: it ends the way the program would.
#include "nimbar/Loader/LoaderBar.h"
#include "nimbar/application/Application.h"
#include "nimbar/core/FileSystem.h"
#include "nimbar/application/Launcher.h"
#include "support/ApplicationFixture.h"
#include "veltrions/tesmar/Demo.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

namespace {

// Starts the application with the loader bar on, closes its window and reads
// a file no one has read yet.
void CloseTheWindowWhileLoading() {
    AppSettings settings;
    tesmar::FillSettings(settings);
    PlayTestData(settings, "app/empty.seq", "loader/costs-closing.csv");
    Launcher::HandInComposedLine(" -win -size640x480");
    Application& app = Application::Get();
    app.Init(settings);
    if (!LoaderBar::IsOn()) return; // the child then exits 0: the parent's check fails
    glfwSetWindowShouldClose(app.window, GLFW_TRUE);
    int length = 0;
    FileSystem::Get().ReadFile("loader/bytes-closing.bin", length);
}

} // namespace

TEST(LoaderBarExit, ClosingTheWindowWhileTheBarShowsEndsTheProcessWithMinusOne) {
    // "threadsafe": the child runs this binary afresh up to this statement,
    // with a GL context of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            CloseTheWindowWhileLoading();
            std::exit(0);
        },
        testing::ExitedWithCode(255), "");
}
