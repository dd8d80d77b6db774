#pragma once
// Keyboard state the main loop polls once per frame.
//
//   platform::EnableKeyLatching(window);   // once, after the window exists
//   if (platform::IsEscapeDown(window)) ...
//
// "Down" means held now or pressed at any time since the previous query, the
// way a Windows async key state is read: a tap between two frames is never lost.
struct GLFWwindow;

namespace platform {

void EnableKeyLatching(GLFWwindow* window);
bool IsEscapeDown(GLFWwindow* window);

// Tests: the next IsEscapeDown answers true once, as after a real tap.
void SimulateEscapeTap();

} // namespace platform
