/*
 * Passes the interval to GLFW and keeps a copy, as GLFW has no getter.
 */
#include "platform/SwapInterval.h"

#include <GLFW/glfw3.h>

namespace platform {
namespace {
int lastInterval = 1;
}

void SetSwapInterval(int interval) {
    glfwSwapInterval(interval);
    lastInterval = interval;
}

int GetSwapInterval() { return lastInterval; }

} // namespace platform
