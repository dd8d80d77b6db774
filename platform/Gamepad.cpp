/*
 * Answers gamepad reads from a replacement source when one is set, and otherwise from GLFW once
 * that is enabled. ReadGamepad checks the id first, so neither path is handed one outside 0..15.
 */
#include "platform/Gamepad.h"

#include <GLFW/glfw3.h>

#include <algorithm>

namespace platform {
namespace {

bool enabled = false;

// A function-local static is built on first use, so a source can be set even during another file's
// static initialisation.
GamepadSource& Source() {
    static GamepadSource source;
    return source;
}

bool ReadFromGlfw(int id, GamepadState& state) {
    if (!enabled || !glfwJoystickIsGamepad(id)) return false;
    GLFWgamepadstate glfwState;
    if (!glfwGetGamepadState(id, &glfwState)) return false;
    std::copy(std::begin(glfwState.buttons), std::end(glfwState.buttons), state.buttons.begin());
    std::copy(std::begin(glfwState.axes), std::end(glfwState.axes), state.axes.begin());
    return true;
}

// ReadFromGlfw copies GLFW's arrays whole and in order, so these sizes must agree.
static_assert(GLFW_JOYSTICK_LAST + 1 == kGamepadIdCount);
static_assert(GLFW_GAMEPAD_BUTTON_LAST + 1 == kGamepadButtonCount);
static_assert(GLFW_GAMEPAD_AXIS_LAST + 1 == kGamepadAxisCount);
static_assert(GLFW_GAMEPAD_BUTTON_START == GamepadButton_Start && GLFW_GAMEPAD_BUTTON_DPAD_LEFT == GamepadButton_DpadLeft);
static_assert(GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER == GamepadAxis_RightTrigger);

} // namespace

bool ReadGamepad(int id, GamepadState& state) {
    if (id < 0 || id >= kGamepadIdCount) return false;
    if (Source()) return Source()(id, state);
    return ReadFromGlfw(id, state);
}

void EnableGamepads(bool on) { enabled = on; }

void SetGamepadSource(GamepadSource source) { Source() = std::move(source); }

} // namespace platform
