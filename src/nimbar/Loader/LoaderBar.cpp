#include "nimbar/Loader/LoaderBar.h"

#include "nimbar/core/FileSystem.h"
#include "nimbar/core/Log.h"
#include "nimbar/core/StringHelpers.h"
#include "nimbar/render/builtin/BuiltinShaders.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/render/builtin/shDrawRect2D.h"
#include "platform/Input.h"
#include "platform/Profiler.h"
#include "platform/SwapInterval.h"

#include <GLFW/glfw3.h>
#include <glad/gl.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <initializer_list>

namespace LoaderBar {
namespace {

int total = 0;
int progress = 0;
GLFWwindow* barWindow = nullptr; // null while the bar is off

// While loading, "Default" follows the whole client size; the main loop
// brings it back to the letterboxed render size at its first frame.
void FollowWindowSize() {
    int w = 0, h = 0;
    glfwGetFramebufferSize(barWindow, &w, &h);
    RenderBuffer::FollowWindowSize(w, h);
}

// Fractions of the render target from its top-left corner.
struct BarRect {
    glm::vec4 color;
    float left, top, width, height;
};

void DrawBar() {
    const float filled = total > 0 ? static_cast<float>(progress) / static_cast<float>(total) : 0.0f;
    const glm::vec4 white{1.0f, 1.0f, 1.0f, 1.0f}, black{0.0f, 0.0f, 0.0f, 1.0f};
    shDrawRect2D& rect = GetDrawRect2D();
    for (const BarRect& r : {BarRect{white, 0.25f, 0.49f, 0.5f, 0.02f},             // frame
                             BarRect{black, 0.251f, 0.491f, 0.498f, 0.018f},         // inside
                             BarRect{white, 0.251f, 0.491f, 0.498f * filled, 0.018f}}) { // fill
        rect.BeginColor(r.color);
        rect.DrawRect(DrawRectFlags_AnchorLeft | DrawRectFlags_AnchorTop, r.left, r.top, r.width, r.height);
        rect.End();
    }
}

void DrawFrame() {
    RenderBuffer::BeginFrame(0.0f, false);
    glDisable(GL_DEPTH_TEST);
    DrawBar();
    RenderBuffer::EndFrame(0);
    platform::SetSwapInterval(0); // loading frames never wait for the vertical blank
    glfwSwapBuffers(barWindow);
}

} // namespace

int SumLoadCosts(const char* text, int length) {
    long long sum = 0; // a hostile list must not overflow the total
    const std::string all(text, static_cast<size_t>(std::max(length, 0)));
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find_first_of("\r\n", start);
        if (end == std::string::npos) end = all.size();
        const std::string line = all.substr(start, end - start);
        const size_t first = line.find(';');
        if (first != std::string::npos && line.find(';', first + 1) != std::string::npos)
            sum = std::min<long long>(sum + ParseLeadingInt(line.c_str() + first + 1), INT_MAX);
        start = end + 1;
    }
    return static_cast<int>(std::max<long long>(sum, 0));
}

bool Init(const std::string& path, GLFWwindow* window) {
    int length = 0;
    const char* text = FileSystem::Get().ReadFile(path, length);
    if (!text || length <= 0) return false;
    total = SumLoadCosts(text, length);
    progress = 0;
    FileSystem::Get().SetReadObserver(&Update);
    barWindow = window;
    return true;
}

void Update(int bytes) {
    if (!barWindow) return;
    platform::ProfileBlock block("Loader:Update", 0xff2196f3);
    progress += std::min(std::max(bytes, 0), total - progress);
    // At once: no static destructor may run while the window, its context
    // and the render buffers are still alive (the log is flushed line by line).
    if (glfwWindowShouldClose(barWindow)) std::_Exit(-1);
    glfwPollEvents();
    // Escape ends the program as it ends the play, without waiting for the
    // rest of the load, and for the same reason at once.
    if (platform::IsEscapeDown(barWindow)) {
        Log::Get().Print("[LoaderBar] Escape pressed while loading: the program ends\n");
        std::_Exit(0);
    }
    FollowWindowSize();
    DrawFrame();
}

void Off() { barWindow = nullptr; }
bool IsOn() { return barWindow != nullptr; }
int GetTotal() { return total; }
int GetProgress() { return progress; }

} // namespace LoaderBar
