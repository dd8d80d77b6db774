#include "nimbar/application/Application.h"

#include "nimbar/Loader/LoaderBar.h"
#include "nimbar/application/DisplayConnection.h"
#include "nimbar/application/EngineGlobals.h"
#include "nimbar/application/EngineStartup.h"
#include "nimbar/application/Launcher.h"
#include "nimbar/application/ScreenRecorderConfig.h"
#include "nimbar/core/FileSystem.h"
#include "nimbar/core/Log.h"
#include "nimbar/render/builtin/BuiltinShaders.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/render/target/Framebuffer.h"
#include "nimbar/render/texture/CaptureGeometry.h"
#include "nimbar/render/texture/TextureImage.h"
#include "nimbar/render/texture/TextureViewer.h"
#include "nimbar/sequence/Sequence.h"
#include "nimbar/variables/SeedManager.h"
#include "nimbar/variables/VariableManager.h"
#include "nimbar/vector/fluid/FluidPrograms.h"
#include "nimbar/vector/vectordisplay/VectorBrush.h"
#include "platform/Clock.h"
#include "platform/CommandLine.h"
#include "platform/Gamepad.h"
#include "platform/Input.h"
#include "platform/Profiler.h"
#include "platform/SwapInterval.h"

#include <glad/gl.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

void GlfwErrorCallback(int code, const char* text) { Log::Get().Print("[error] Glfw - %d: %s\n", code, text); }

[[noreturn]] void Fail(const char* message) {
    Log::Get().Print("%s", message);
    std::exit(1);
}

// Every file comes from the archive: without it nothing could be read, let
// alone played, so the program ends before it opens its window and builds
// what it would draw with.
void RequireDataArchive() {
    if (FileSystem::Get().IsMounted()) return; // its first use mounts it, or logs why not
    std::error_code unknown;
    const std::string folder = std::filesystem::current_path(unknown).string();
    Log::Get().Print("[Application] Nothing to play without the data archive: start the program in the folder "
                     "that holds %s (the working folder is %s)\n",
                     FileSystem::GetArchivePath().c_str(), unknown ? "unknown" : folder.c_str());
    glfwTerminate();
    std::exit(1);
}

} // namespace

Application& Application::Get() {
    static Application application;
    return application;
}

void Application::Init(const AppSettings& settings) {
    BuildEngineGlobals(); // built before main: this call keeps them in the program
    title = settings.title;
    ApplySettings(settings);
    platform::ProfilerSetThreadName("Main");

    InitGlfw();
    const std::string commandLine = RunLauncher(settings);
    RequireDataArchive();
    options = ReadStartupOptions(commandLine);
    RequestLetterbox(options, *this);
    if (settings.onCommandLine) settings.onCommandLine(commandLine.c_str());

    CreateMainWindow();
    LoadGl();
    LogGlInfo();
    InstallEngine(settings);
    RenderBuffer::SetLetterbox(this);
    CreateDefaultBuffer();
    ChooseSwapInterval();

    LoaderBar::Init(settings.loadCostList, window);
    LoadContent(settings);
}

void Application::InitGlfw() {
    glfwSetErrorCallback(GlfwErrorCallback);
    if (!ConnectToTheDisplay()) Fail("Couldn't init glfw\n");
    platform::EnableGamepads(true);
    Log::Get().Print("GLFW Version %s\n", glfwGetVersionString());
    // These hints hold for the launcher's window too.
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 5);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_RED_BITS, 8);
    glfwWindowHint(GLFW_GREEN_BITS, 8);
    glfwWindowHint(GLFW_BLUE_BITS, 8);
    glfwWindowHint(GLFW_ALPHA_BITS, 8);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    glfwWindowHint(GLFW_STENCIL_BITS, 8);
    monitor = glfwGetPrimaryMonitor();
}

std::string Application::RunLauncher(const AppSettings& settings) {
    // Options are matched anywhere in a line by substring: the program path
    // (a folder named "demo-size800x600") must not be part of it.
    std::string commandLine = platform::GetProcessArguments();
    if (!Launcher::Run(settings, commandLine, settings.launcherWidth, settings.launcherHeight)) std::exit(1);
    return commandLine;
}

void Application::CreateMainWindow() {
    const int width = options.windowWidth;
    const int height = options.windowHeight;
    GLFWmonitor* fullScreenMonitor = options.fullScreen ? monitor : nullptr;
    window = IsWindowSizeRequestable(width, height)
                 ? glfwCreateWindow(width, height, title.c_str(), fullScreenMonitor, nullptr)
                 : nullptr;
    UpdateViewport(); // with the requested size, before any event
    if (!window) {
        Log::Get().Print("Couldn't create the window.\n");
        glfwTerminate();
        std::exit(1);
    }
    glfwSetWindowSizeLimits(window, 640, 480, 3840, 2160);
    if (options.fullScreen) {
        glfwSetWindowMonitor(window, monitor, 0, 0, width, height, GLFW_DONT_CARE);
        glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_DISABLED);
    } else {
        glfwSetWindowMonitor(window, nullptr, 50, 50, width, height, GLFW_DONT_CARE);
        glfwSetWindowAttrib(window, GLFW_RESIZABLE, GLFW_TRUE);
        glfwSetWindowAttrib(window, GLFW_DECORATED, GLFW_TRUE);
    }
    platform::EnableKeyLatching(window);
}

void Application::LoadGl() {
    glfwMakeContextCurrent(window);
    if (!gladLoadGL(glfwGetProcAddress)) Fail("Failed to initialize OpenGL context\n");
}

void Application::LogGlInfo() {
    Log& log = Log::Get();
    log.Print("OpenGL Version %s, GLSL %s\n", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
              reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION)));
    int invocations = 0;
    int size[3] = {}, count[3] = {};
    glGetIntegerv(GL_MAX_COMPUTE_WORK_GROUP_INVOCATIONS, &invocations);
    for (int i = 0; i < 3; ++i) {
        glGetIntegeri_v(GL_MAX_COMPUTE_WORK_GROUP_SIZE, i, &size[i]);
        glGetIntegeri_v(GL_MAX_COMPUTE_WORK_GROUP_COUNT, i, &count[i]);
    }
    log.Print("Compute:\n");
    log.Print("- Max local work group invocations %i\n", invocations);
    log.Print("- Max local work group sizes x:%i y:%i z:%i\n", size[0], size[1], size[2]);
    log.Print("- Max global work group counts x:%i y:%i z:%i\n", count[0], count[1], count[2]);
}

void Application::CreateDefaultBuffer() {
    if (renderWidth <= 0 || renderHeight <= 0) return;
    RenderBuffer::CreateDefault(renderWidth, renderHeight);
    // Refused (and logged) above GL's limits: nothing could be shown.
    if (!RenderBuffer::Default.framebuffer.IsCreated()) {
        Log::Get().Print("Couldn't create the \"Default\" render buffer.\n");
        glfwTerminate();
        std::exit(1);
    }
    RenderBuffer::Bind(&RenderBuffer::Default);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The window's own back buffer too: the first picture shown is black,
    // not whatever the driver left in it.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, clientWidth, clientHeight);
    glClear(GL_COLOR_BUFFER_BIT);
    RenderBuffer::Bind(&RenderBuffer::Default);
    glfwSwapBuffers(window);
}

void Application::ChooseSwapInterval() {
    if (!options.verticalSync)
        startSwapInterval = 0;
    else if (glfwExtensionSupported("WGL_EXT_swap_control_tear") || glfwExtensionSupported("GLX_EXT_swap_control_tear"))
        startSwapInterval = -1;
    else
        startSwapInterval = 1;
    platform::SetSwapInterval(startSwapInterval);
}

bool Application::Run(const AppSettings& settings) {
    Sequence sequence(1);
    ScreenRecorderConfig::Get().Register();
    const bool loaded = BeginRun(settings, sequence);
    while (loaded && !glfwWindowShouldClose(window)) RunFrame(settings, sequence);
    EndRun(sequence);
    return loaded;
}

bool Application::BeginRun(const AppSettings& settings, Sequence& sequence) {
    mainSequenceFile = settings.sequenceFile;
    const double loadStart = platform::GetTime();
    const bool loaded = sequence.LoadSequence(settings.sequenceFile, true, true);
    LoaderBar::Off();
    // Logged by the sequence; playing nothing and ending well would report
    // the failure as success.
    if (!loaded) return false;
    Log::Get().Print("[Application] %s loaded in %.1f s: playing\n", settings.sequenceFile.c_str(),
                     platform::GetTime() - loadStart);
    platform::SetSwapInterval(startSwapInterval);
    // The play range first, so that a run with one starts where it loops.
    if (settings.playRange) sequence.SetPlayRange(settings.playStart, settings.playEnd);
    sequence.StartPlaying();
    sequence.ResetMusicVolume();
    lastTime = platform::GetTime();
    return true;
}

void Application::RunFrame(const AppSettings& settings, Sequence& sequence) {
    platform::ProfileBlock loop("Loop", 0xff9e9e9e);
    const double now = platform::GetTime();
    const float dt = std::min(static_cast<float>(now - lastTime), 0.1f);
    lastTime = now;

    glfwPollEvents();
    FollowWindowSize();
    RenderBuffer::BeginFrame(dt, !sequence.playing);
    sequence.Update(dt);
    {
        platform::ProfileBlock drawEnd("DrawEnd", 0xffffc107);
        RenderBuffer::EndFrame(0);
    }
    driversDirty = false;
    {
        platform::ProfileBlock swap("Swap", 0xffffeb3b);
        glfwSwapBuffers(window);
        glFinish();
    }
    if (settings.onFrame) settings.onFrame();
    if (platform::IsEscapeDown(window) || sequence.time >= sequence.endTick / ticksPerSecond)
        glfwSetWindowShouldClose(window, GLFW_TRUE);
}

void Application::FollowWindowSize() {
    int width = 0, height = 0;
    glfwGetFramebufferSize(window, &width, &height);
    clientX = clientY = 0;
    clientWidth = width;
    clientHeight = height;
    UpdateViewport();
    RenderBuffer::FollowWindowSize(renderWidth, renderHeight);
}

void Application::EndRun(Sequence& sequence) {
    sequence.Clear();
    // The seeds point at variables, and texture variables hold GL objects:
    // seeds first, then the variables, while the context exists.
    SeedManager::Clear();
    VariableManager::Clear();
    TextureImage::FreeAll();
    TextureViewer::ReleaseGlObjects();
    ReleaseCaptureGeometry();
    FluidPrograms::Release(); // before the stage objects go with the built-in programs
    ReleaseBuiltinShaders();
    ReleaseVectorBrushTexture();
}

void Application::Shutdown() {
    // Cleared without a bind: nothing renders the previous buffer's displays.
    RenderBuffer::Current = nullptr;
    RenderBuffer::Default.Release();
    Framebuffer::ResetFramePool();
    Framebuffer::ReleaseFramePool();
    if (window) glfwDestroyWindow(window);
    window = nullptr;
    platform::EnableGamepads(false);
    glfwTerminate(); // harmless when GLFW is not initialised
}
