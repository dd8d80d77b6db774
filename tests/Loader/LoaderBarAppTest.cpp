// What ends the program while the loader bar shows, seen at the next uncached
// read: a closed window (exit code -1, 255 as the parent sees it) and Escape
// (exit code 0, as Escape ends the play). Each case runs in a child process of
// its own: it ends the way the program would.
#include "nimbar/Loader/LoaderBar.h"
#include "nimbar/application/Application.h"
#include "nimbar/core/FileSystem.h"
#include "nimbar/application/Launcher.h"
#include "platform/Input.h"
#include "support/ApplicationFixture.h"
#include "veltrions/tesmar/Demo.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include <unistd.h>

namespace {

enum class Interruption { closedWindow, escape };

// Starts the application with the loader bar on, interrupts it and reads a
// file no one has read yet; exits with 3 when the read returned. Its log
// goes where the death test reads.
void InterruptTheLoad(Interruption interruption) {
    dup2(STDERR_FILENO, STDOUT_FILENO);
    AppSettings settings;
    tesmar::FillSettings(settings);
    PlayTestData(settings, "app/empty.seq", "loader/costs-closing.csv");
    Launcher::HandInComposedLine(" -win -size640x480");
    Application& app = Application::Get();
    app.Init(settings);
    if (!LoaderBar::IsOn()) std::exit(2);
    if (interruption == Interruption::closedWindow)
        glfwSetWindowShouldClose(app.window, GLFW_TRUE);
    else
        platform::SimulateEscapeTap();
    int length = 0;
    FileSystem::Get().ReadFile("loader/bytes-closing.bin", length);
    std::exit(3);
}

} // namespace

TEST(LoaderBarExit, AClosedWindowOrEscapeWhileTheBarShowsEndsTheProcessAtTheNextRead) {
    // "threadsafe": the child runs this binary afresh up to this statement,
    // with a GL context of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(InterruptTheLoad(Interruption::closedWindow), testing::ExitedWithCode(255), "");
    EXPECT_EXIT(InterruptTheLoad(Interruption::escape), testing::ExitedWithCode(0),
                "\\[LoaderBar\\] Escape pressed while loading: the program ends\n");
}
