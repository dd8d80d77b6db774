#include "platform/Input.h"

#include <GLFW/glfw3.h>

#include <atomic>

namespace platform {
namespace {
std::atomic<bool> simulatedEscape{false};
}

void EnableKeyLatching(GLFWwindow* window) {
    // Sticky keys keep a press reported until it has been queried once.
    if (window) glfwSetInputMode(window, GLFW_STICKY_KEYS, GLFW_TRUE);
}

bool IsEscapeDown(GLFWwindow* window) {
    if (simulatedEscape.exchange(false)) return true;
    return window && glfwGetKey(window, GLFW_KEY_ESCAPE) == GLFW_PRESS;
}

void SimulateEscapeTap() { simulatedEscape = true; }

} // namespace platform
