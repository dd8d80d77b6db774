/*
 * Runs the application under a test's control: SetUp fills the settings and swaps in a clock that
 * reads `now`, and each frame's callback moves that clock on. The time source captures the
 * fixture, so TearDown takes it back before the fixture goes away. Closing the window and ending
 * GLFW are separate steps, which lets a test reopen a window in between.
 */
#include "support/ApplicationFixture.h"

#include "nimbar/application/Application.h"
#include "nimbar/application/DisplayConnection.h"
#include "nimbar/core/Log.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "platform/Clock.h"
#include "nimbar/application/Launcher.h"
#include "platform/Profiler.h"
#include "support/GlEnvironment.h"
#include "support/TestArchive.h"
#include "veltrions/tesmar/Demo.h"

#include <GLFW/glfw3.h>

void ApplicationFixture::SetUp() {
    // Start-up's own glfwInit then finds the window system connected.
    ASSERT_TRUE(ConnectToTheDisplay()) << "the app tests need a display (run them under xvfb-run)";
    tesmar::FillSettings(settings);
    // Comes after FillSettings because it wraps the registerContent found in the settings at this
    // moment.
    InstallGlErrorCallbackAtStartUp(settings);
    settings.onFrame = [this] { OnFrame(); };
    Launcher::HandInComposedLine(" -win -size640x480");
    platform::SetTimeSource([this] { return now; });
    Log::Get().Clear();
    platform::ProfilerClear();
}

void ProductionRunFixture::SetUp() {
    ApplicationFixture::SetUp();
    settings.dataArchive = ProductionArchivePath();
    step = 0.1;
}

void InstallGlErrorCallbackAtStartUp(AppSettings& settings) {
    // The content registration is the start-up's first call into the test
    // after the main window's context exists; an error raised before it is
    // still in GL's error flag, which the installation checks.
    settings.registerContent = [registerContent = settings.registerContent](FxRegistry& registry) {
        InstallGlErrorCallback();
        // Calling an empty std::function would throw, so settings without content registration are
        // let through.
        if (registerContent) registerContent(registry);
    };
}

void ApplicationFixture::TearDown() {
    platform::SetTimeSource({});
    Launcher::ResetComposedLine();
    if (!Application::Get().window) return;
    CloseMainWindow();
    glfwTerminate();
}

void ApplicationFixture::CloseMainWindow() {
    Application& app = Application::Get();
    if (!app.window) return;
    // GL objects can only be deleted while their context exists, so the buffer goes before the
    // window.
    RenderBuffer::Current = nullptr;
    RenderBuffer::Default.Release();
    glfwDestroyWindow(app.window);
    app.window = nullptr;
}

void ApplicationFixture::OnFrame() {
    ++frames;
    if (frameHook) frameHook(frames);
    // Moves last, so the hook still reads the time its frame ran at: 10.0 in frame 1 by default.
    now += step;
}

void PlayTestData(AppSettings& settings, const char* sequenceFile, const char* loadCostList) {
    settings.dataArchive = TestArchivePath();
    settings.loadCostList = loadCostList;
    settings.sequenceFile = sequenceFile;
}
