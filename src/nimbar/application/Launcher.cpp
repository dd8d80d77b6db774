/*
 * Shows a small window with its own GL and Dear ImGui contexts and draws frames until the viewer
 * starts or closes it. Run reads the stored line, gives RunFrames a state that DrawFrame works on
 * each frame, and afterwards passes the composed line to the caller and to the stored
 * configuration. A line handed in beforehand skips all of this.
 */
#include "nimbar/application/Launcher.h"

#include "nimbar/application/AppSettings.h"
#include "nimbar/application/EditorTheme.h"
#include "nimbar/application/LauncherConfig.h"
#include "nimbar/application/LauncherFrame.h"
#include "nimbar/core/Log.h"
#include "platform/UiBackend.h"

#include <glad/gl.h>
#include <GLFW/glfw3.h>
#include <imgui.h>

#include <optional>

namespace Launcher {
namespace {

// An optional rather than a plain string, so that an empty line handed in still counts as one and
// keeps the window from opening.
std::optional<std::string>& HandedInLine() {
    static std::optional<std::string> line;
    return line;
}

// The fixed-size launcher window with its GL functions loaded; null (logged) when either failed.
GLFWwindow* OpenWindow(const AppSettings& settings, int width, int height) {
    GLFWwindow* window = glfwCreateWindow(width, height, settings.title.c_str(), nullptr, nullptr);
    if (!window) {
        Log::Get().Print("Couldn't create the window.\n");
        glfwTerminate();
        return nullptr;
    }
    // Equal lower and upper limits keep the viewer from resizing the window.
    glfwSetWindowSizeLimits(window, width, height, width, height);
    glfwMakeContextCurrent(window);
    // The loader looks up functions for the current context, so the context is made current first.
    if (!gladLoadGL(glfwGetProcAddress)) {
        Log::Get().Print("Failed to initialize OpenGL context\n");
        glfwDestroyWindow(window);
        return nullptr;
    }
    return window;
}

void PresentBlack(GLFWwindow* window) {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glfwSwapBuffers(window);
}

// Frames until "START DEMO" was pressed (true) or the window is asked to close (false).
bool RunFrames(GLFWwindow* window, FrameState& state, const AppSettings& settings, int width) {
    bool started = false;
    // The button is checked after each frame: a close request arriving in the same frame as the
    // press still ends with true.
    while (!started && !glfwWindowShouldClose(window)) {
        glfwPollEvents();
        platform::NewUiFrame();
        started = DrawFrame(state, settings, width);
        ImGui::Render();
        platform::RenderUiDrawData(ImGui::GetDrawData());
        glfwSwapBuffers(window);
        // Waits until GL has carried out the frame's commands before the next events are polled.
        glFinish();
    }
    return started;
}

} // namespace

bool Run(const AppSettings& settings, std::string& commandLine, int width, int height) {
    if (HandedInLine()) {
        commandLine = *HandedInLine();
        return true;
    }
    LauncherConfig& config = LauncherConfig::Get();
    config.sCmdLine.clear(); // a missing file means no stored line, whatever an earlier start kept
    config.LoadFile();
    // The stored line and the arguments are searched as one text, so an option in either of them
    // counts.
    FrameState state{ReadChoices(config.sCmdLine + " " + commandLine), commandLine, commandLine};

    GLFWwindow* window = OpenWindow(settings, width, height);
    if (!window) return false;
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGuiContext* context = ImGui::CreateContext();
    // CreateContext leaves an already current context in place, so the new one has to be selected
    // explicitly before the style and the backend use it.
    ImGui::SetCurrentContext(context);
    ImGui::GetIO().IniFilename = nullptr; // no "imgui.ini" is read or written
    ApplyEditorTheme();
    bool started = false;
    if (platform::InitUiBackend(window)) {
        // Gives the window a defined picture before the first frame of widgets is drawn.
        PresentBlack(window);
        started = RunFrames(window, state, settings, width);
        platform::ShutdownUiBackend();
    } else {
        Log::Get().Print("Couldn't set up the launcher's user interface.\n");
    }
    // The backend has been shut down by now, while its context and window still existed.
    // Destroying the current context leaves none current, hence the restore that follows.
    ImGui::DestroyContext(context);
    ImGui::SetCurrentContext(previous);
    glfwDestroyWindow(window);

    commandLine = state.composedLine;
    config.sCmdLine = state.composedLine;
    config.SaveFile();
    return started;
}

void HandInComposedLine(const std::string& line) { HandedInLine() = line; }
void ResetComposedLine() { HandedInLine().reset(); }

} // namespace Launcher
