// scripts/press-start-demo, which the program tests press "START DEMO" with,
// on a launcher that a window mapped after it has covered (another test's
// program, on the display the test run shares). The press must reach the
// launcher at once: a click on the window above it would be lost, and the
// launcher would wait for that window to go, minutes on a busy machine.
#include "nimbar/application/DisplayConnection.h"
#include "support/Subprocess.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

#include <unistd.h>

namespace {

// A window of this process without a GL context, shown at the display's top left.
GLFWwindow* PlainWindow(int width, int height, const char* title) {
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    GLFWwindow* window = glfwCreateWindow(width, height, title, nullptr, nullptr);
    if (window) {
        glfwSetWindowPos(window, 0, 0);
        glfwShowWindow(window);
    }
    return window;
}

} // namespace

TEST(PressStartDemo, ReachesALauncherThatAWindowMappedAfterItCovers) {
    using namespace std::chrono_literals;
    ASSERT_TRUE(ConnectToTheDisplay());
    // The script knows the launcher by its process and its size, 500 x 256.
    GLFWwindow* launcher = PlainWindow(500, 256, "launcher");
    GLFWwindow* cover = PlainWindow(800, 600, "cover"); // mapped later: above the launcher
    ASSERT_NE(launcher, nullptr);
    ASSERT_NE(cover, nullptr);
    bool pressed = false;
    glfwSetWindowUserPointer(launcher, &pressed);
    glfwSetMouseButtonCallback(launcher, [](GLFWwindow* window, int, int action, int) {
        if (action == GLFW_PRESS) *static_cast<bool*>(glfwGetWindowUserPointer(window)) = true;
    });

    const std::string script = std::string(NIMBAR_SOURCE_DIR) + "/scripts/press-start-demo";
    std::future<ProcessResult> press = std::async(std::launch::async, [&script] {
        return RunProcess("'" + script + "' " + std::to_string(getpid()) + " -win");
    });
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!pressed && std::chrono::steady_clock::now() < deadline) glfwWaitEventsTimeout(0.05);
    EXPECT_TRUE(pressed) << "no press reached the covered launcher within 20 s";

    // The script ends once the launcher has gone.
    glfwDestroyWindow(launcher);
    while (press.wait_for(50ms) != std::future_status::ready) glfwPollEvents();
    const ProcessResult result = press.get();
    EXPECT_EQ(result.exitCode, 0) << result.output;
    glfwDestroyWindow(cover);
    glfwTerminate();
}
