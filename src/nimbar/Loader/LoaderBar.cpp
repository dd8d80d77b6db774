#include "nimbar/Loader/LoaderBar.h"

#include "nimbar/core/FileSystem.h"
#include "nimbar/core/StringHelpers.h"
#include "nimbar/render/RenderBuffer.h"
#include "platform/Profiler.h"
#include "platform/SwapInterval.h"

#include <GLFW/glfw3.h>
#include <glad/gl.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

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

void DrawFrame() {
    RenderBuffer::BeginFrame(0.0f, false);
    glDisable(GL_DEPTH_TEST);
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
    if (glfwWindowShouldClose(barWindow)) std::exit(-1);
    glfwPollEvents();
    FollowWindowSize();
    DrawFrame();
}

void Off() { barWindow = nullptr; }
bool IsOn() { return barWindow != nullptr; }
int GetTotal() { return total; }
int GetProgress() { return progress; }

} // namespace LoaderBar
