// The camera's gamepad pass: free flight, time scrubbing, starting and
// stopping the timeline, key jumps and key editing, from every pad GLFW maps.
// Signs are GLFW's as its gamepad state reports them.
#include "nimbar/effects/camera/fxCamera.h"

#include "nimbar/render/target/RenderState.h"
#include "platform/Gamepad.h"

#include <cmath>

namespace {

using platform::GamepadAxis;
using platform::GamepadButton;
using platform::GamepadState;

// Sticks rest near, not at, 0.
constexpr float kDeadZone = 0.05f;

float StickAxis(const GamepadState& pad, GamepadAxis axis) {
    const float value = pad.GetAxis(axis);
    return std::abs(value) > kDeadZone ? value : 0.0f;
}

// +1 for the first button alone, -1 for the second alone, 0 for both or none.
float ButtonPair(const GamepadState& pad, GamepadButton plus, GamepadButton minus) {
    return static_cast<float>(pad.IsPressed(plus)) - static_cast<float>(pad.IsPressed(minus));
}

} // namespace

static_assert(std::tuple_size_v<decltype(fxCamera::padLatches)> == platform::kGamepadIdCount);

bool LevelRotation(glm::quat& q, CameraAxes& axes) {
    const glm::vec3 r = axes.x;
    const glm::vec3 horizontal(r.x, 0.0f, r.z);
    const float length = glm::length(horizontal);
    // X straight up or down has no heading to keep.
    if (!(length >= 1e-6f)) return false;
    const glm::vec3 x = horizontal / length; // unit: a shorter X would turn the heading
    const glm::vec3 y(0.0f, 1.0f, 0.0f);
    const glm::vec3 z = glm::cross(x, y);
    q = glm::quat_cast(glm::mat3(x, y, z));
    axes = {x, y, z};
    return true;
}

void fxCamera::RunGamepadPass(glm::quat& q, CameraAxes& axes) {
    const double now = RenderState::clock.totalTime;
    const float dt = lastPadTime < 0.0 ? 0.0f : static_cast<float>(now - lastPadTime);
    lastPadTime = now;
    platform::GamepadState pad;
    for (int id = 0; id < platform::kGamepadIdCount; ++id)
        if (platform::ReadGamepad(id, pad)) ApplyGamepad(id, pad, dt, q, axes);
}

void fxCamera::ApplyGamepad(int id, const GamepadState& pad, float dt, glm::quat& q, CameraAxes& axes) {
    using platform::GamepadButton_A, platform::GamepadButton_B, platform::GamepadButton_X;
    const float timeSpeed = (SpeedTime * 8.0f + 0.1f) * 0.1f;
    const bool playing = sequence && sequence->IsPlaying();
    const bool editing = !playing;
    // Triggers rest at -1: at rest the scrub is 0.
    const float scrub = pad.GetAxis(platform::GamepadAxis_RightTrigger) - pad.GetAxis(platform::GamepadAxis_LeftTrigger);
    const bool a = pad.IsPressed(GamepadButton_A), b = pad.IsPressed(GamepadButton_B), x = pad.IsPressed(GamepadButton_X);
    NudgeTime(scrub * timeSpeed * dt, x && editing, (a || x || b) && editing, b && editing);
    ToggleOnStart(id, pad);
    if (playing) return;

    PadLatches& latches = padLatches[static_cast<size_t>(id)];
    jumpLatch = latches.jump;
    JumpToKey(pad.IsPressed(platform::GamepadButton_LeftBumper), pad.IsPressed(platform::GamepadButton_RightBumper));
    latches.jump = jumpLatch;
    // Held sticks act on every pass.
    if (pad.IsPressed(platform::GamepadButton_RightThumb)) {
        KeyPosition(CameraKeyTime::Now());
        KeyRotation(CameraKeyTime::Now());
    } else if (pad.IsPressed(platform::GamepadButton_LeftThumb)) {
        DeleteKeysAt(CameraKeyTime::Now());
    }
    Fly(pad, dt, q, axes);
}

// A press of START stops a playing timeline (every effect to state 1, this
// camera too, mid-update) and starts a stopped one, the time kept either way.
void fxCamera::ToggleOnStart(int id, const GamepadState& pad) {
    const bool start = pad.IsPressed(platform::GamepadButton_Start);
    bool& previous = padLatches[static_cast<size_t>(id)].start;
    if (start && !previous && sequence) sequence->SetPlaying(!sequence->IsPlaying());
    previous = start;
}

// Moves along the axes the update started with (or the levelled ones); turns
// q: yaw about the world vertical, pitch and roll about the camera's own axes.
void fxCamera::Fly(const GamepadState& pad, float dt, glm::quat& q, CameraAxes& axes) {
    const float step = (SpeedPos * 10.0f + 0.1f) * dt; // units per second
    const float turn = (SpeedRot * 2.0f + 0.1f) * dt;  // radians per second
    const float up = 0.5f * step * ButtonPair(pad, platform::GamepadButton_DpadUp, platform::GamepadButton_DpadDown);
    const float roll = turn * ButtonPair(pad, platform::GamepadButton_DpadRight, platform::GamepadButton_DpadLeft);
    const float strafe = -StickAxis(pad, platform::GamepadAxis_LeftX) * step;
    const float forward = -StickAxis(pad, platform::GamepadAxis_LeftY) * step;
    const float yaw = -StickAxis(pad, platform::GamepadAxis_RightX) * turn;
    const float pitch = StickAxis(pad, platform::GamepadAxis_RightY) * turn;
    if (pad.IsPressed(platform::GamepadButton_Y)) LevelRotation(q, axes);
    CamPosition += strafe * axes.x + up * axes.y + forward * axes.z;
    if (yaw != 0.0f) q = glm::angleAxis(yaw, glm::vec3(0.0f, 1.0f, 0.0f)) * q;
    if (pitch != 0.0f) q = q * glm::angleAxis(pitch, glm::vec3(1.0f, 0.0f, 0.0f));
    if (roll != 0.0f) q = q * glm::angleAxis(roll, glm::vec3(0.0f, 0.0f, 1.0f));
}
