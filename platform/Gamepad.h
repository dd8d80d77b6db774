#pragma once
// Gamepads as GLFW's gamepad mapping reports them: 15 buttons and 6 axes in
// GLFW's layout, for joystick ids 0..15.
//
//   platform::EnableGamepads(true);          // start-up, after glfwInit; false before glfwTerminate
//   platform::GamepadState pad;
//   for (int id = 0; id < platform::kGamepadIdCount; ++id)
//       if (platform::ReadGamepad(id, pad)) ... pad.buttons[platform::GamepadButton_Start] ...
//
// Before EnableGamepads(true) nothing is read: GLFW reports every joystick
// query made before glfwInit as an error. Tests hand states in with
// SetGamepadSource (the machines they run on have no input device); the
// source then answers for every id, enabled or not. Values are GLFW's as
// they come: triggers rest at -1, a stick pushed up reads -1 on its Y axis.
// Main thread only.
#include <array>
#include <cstdint>
#include <functional>

namespace platform {

inline constexpr int kGamepadIdCount = 16;
inline constexpr int kGamepadButtonCount = 15;
inline constexpr int kGamepadAxisCount = 6;

enum GamepadButton : int {
    GamepadButton_A = 0,
    GamepadButton_B = 1,
    GamepadButton_X = 2,
    GamepadButton_Y = 3,
    GamepadButton_LeftBumper = 4,
    GamepadButton_RightBumper = 5,
    GamepadButton_Back = 6,
    GamepadButton_Start = 7,
    GamepadButton_Guide = 8,
    GamepadButton_LeftThumb = 9,
    GamepadButton_RightThumb = 10,
    GamepadButton_DpadUp = 11,
    GamepadButton_DpadRight = 12,
    GamepadButton_DpadDown = 13,
    GamepadButton_DpadLeft = 14,
};

enum GamepadAxis : int {
    GamepadAxis_LeftX = 0,
    GamepadAxis_LeftY = 1,
    GamepadAxis_RightX = 2,
    GamepadAxis_RightY = 3,
    GamepadAxis_LeftTrigger = 4,
    GamepadAxis_RightTrigger = 5,
};

struct GamepadState {
    std::array<uint8_t, kGamepadButtonCount> buttons{}; // 1 pressed
    std::array<float, kGamepadAxisCount> axes{};        // -1..1

    bool IsPressed(GamepadButton button) const { return buttons[static_cast<size_t>(button)] != 0; }
    float GetAxis(GamepadAxis axis) const { return axes[static_cast<size_t>(axis)]; }
};

// Fills `state` for joystick `id` and returns true when that id has a
// gamepad mapping and its state could be read; false for ids outside 0..15.
bool ReadGamepad(int id, GamepadState& state);

// Whether ReadGamepad may ask GLFW (set once GLFW is initialised).
void EnableGamepads(bool enabled);

// Tests: a source answering in place of GLFW (empty: back to GLFW).
using GamepadSource = std::function<bool(int id, GamepadState& state)>;
void SetGamepadSource(GamepadSource source);

} // namespace platform
