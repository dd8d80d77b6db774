#pragma once
// The timeline's camera: each update builds a projection and a view from a
// keyable pose ("CamPosition", "CamQuaternion" x y z w, camera to world),
// optional links to other effects (attached to one, pulled towards a second,
// looking at a third), offsets and a vanishing-point shift, and gives them to
// the current render buffer, so the effects after it draw through it.
//
//   fx->SetState(1);        // OnStartDemo: older key tracks converted in run mode 0
//   fx->SetState(3);        // OnPlay: the three links found by Name in the camera's own timeline
//   fx->ExternalUpdate();   // OnUpdate: pose, gamepad, links, matrices, ApplyToRenderBuffer
//
// Axes: the columns X (right), Y (up), Z of the pose's rotation; the camera
// looks along -Z, along +Z with "Flipz". A look-at link points Z at its
// target, so a look-at camera faces the target with "Flipz" on (files pair
// the two). Projection: 0.001 to "CamFar", "CamFov" degrees high, for the
// current buffer's pixel size; the field of view is used within 1..90
// degrees and the far plane within 10..1000 (the stored values stay), and a
// buffer without pixels keeps the previous projection. A direction of no
// length (a look point at the eye, a target straight above, an attach target
// scaled to 0) keeps the axes the step started with, and a pose quaternion of
// no finite length means no rotation: the view never holds NaN.
//
// Editing: "Key Position" and "Key Rotation" key the pose at the current
// time (fxCameraKeys.cpp); in the pad modes a gamepad flies the camera,
// scrubs time, jumps between keys and edits them (fxCameraGamepad.cpp).
#include "nimbar/core/DependencyLink.h"
#include "nimbar/core/rvTransform.h"
#include "nimbar/effects/framework/FxClass.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

class KeyFrameDriver;
class NoneDriver;

namespace platform {
struct GamepadState;
}

// "ControlMode": when the gamepad flies the camera, and whether keys move it.
enum CameraControlMode : int32_t {
    CameraControlMode_None = 0,
    CameraControlMode_PadWhenSelected = 1, // while an editor selected the camera's item
    CameraControlMode_PadAlways = 2,
    CameraControlMode_Locked = 3,          // keeps the pose of its previous update
    CameraControlMode_LockedPad = 4,       // locked, flown by the pad
    CameraControlMode_Count = 5,
};

// When a key operation acts: now (the local time), or at a time in seconds
// of the local time, before the item's start too (keys shifted there or read
// from a file lie there). No float stands for "now": every time is a time.
class CameraKeyTime {
public:
    static constexpr CameraKeyTime Now() { return CameraKeyTime(); }
    static constexpr CameraKeyTime At(float seconds) { return CameraKeyTime(seconds); }
    bool IsNow() const { return !seconds; }
    float Or(float now) const { return seconds.value_or(now); }

private:
    constexpr CameraKeyTime() = default;
    explicit constexpr CameraKeyTime(float at) : seconds(at) {}
    std::optional<float> seconds; // none: now
};

// A camera's three axes in world space: X right, Y up, Z (the camera looks along -Z).
struct CameraAxes {
    glm::vec3 x{1.0f, 0.0f, 0.0f};
    glm::vec3 y{0.0f, 1.0f, 0.0f};
    glm::vec3 z{0.0f, 0.0f, 1.0f};
};

class fxCamera : public FxClass<fxCamera, fxBase> {
public:
    static constexpr const char* kClassName = "fxCamera";
    static constexpr uint32_t kEditorColor = 0xff1e3bfe; // the "Camera" group's
    static constexpr float kNearPlane = 0.001f;
    // The pose tracks, in the order the key operations walk them.
    static constexpr std::array<const char*, 3> kPositionTracks = {"CamPosition.x", "CamPosition.y", "CamPosition.z"};
    static constexpr std::array<const char*, 4> kRotationTracks = {"CamQuaternion.x", "CamQuaternion.y",
                                                                   "CamQuaternion.z", "CamQuaternion.w"};

    using FxClass::FxClass;

    static void DeclareRecord(FxClassInfo& info);
    static void DeclareOwnAttributes(FxClassInfo& info, const fxCamera& sample);

    void OnStartDemo() override;
    void OnPlay() override;
    void OnUpdate() override;

    // Projection and view into the current render buffer's camera block,
    // model-view and MVP from the buffer's model matrix, cached inverses
    // stale, eye and angles extracted unless the buffer orbits, the field of
    // view the projection uses; the camera's transform becomes the buffer's
    // camera-to-world matrix. Nothing when LocalUpdate is set and the camera
    // plays in a nested timeline.
    void ApplyToRenderBuffer();
    // The projection for a picture of width x height pixels (step 8 of the
    // update, with the current buffer's size); a side of 0 or less keeps the
    // previous projection.
    void UpdateProjection(int width, int height);

    // Key editing (fxCameraKeys.cpp). Times in seconds.
    virtual void KeyPosition(CameraKeyTime t); // keys "CamPosition" .x .y .z at t
    virtual void KeyRotation(CameraKeyTime t); // keys "CamQuaternion" .x .y .z .w at t
    virtual void DeleteKeysAt(CameraKeyTime t); // the keys at t of the seven pose tracks
    // Moves the keys at the current tick of the seven pose tracks by dt
    // (whole ticks), with every key before and / or after them.
    virtual void ShiftKeys(float dt, bool before, bool after);
    // The timeline's time to the nearest key of any key track before or after
    // the local time; one jump per press (the latch), nothing with both.
    virtual void JumpToKey(bool previous, bool next);
    // The timeline's time moved by dt in whole ticks (the rest kept for the
    // next call), within 0 .. its end; with shiftKeys the keys at the old
    // time travel with it (ShiftKeys).
    virtual void NudgeTime(float dt, bool shiftBefore, bool shiftKeys, bool shiftAfter);

    // Track operations on one pose component, named by full attribute name.
    // Only a key-frame driver (type 1) is a key track: on another driver type
    // they do nothing and answer -1 / false (EvaluateTrackAt excepted).
    // A key at tick round(t x ticksPerSecond) holding the attribute's value
    // (at a time other than now the track is applied there first, so the key
    // keeps the curve); the track is made when the attribute has no driver.
    // The key's index, or -1.
    int AddKeyAtCurrentTime(const char* name, CameraKeyTime t);
    void DeleteTrackKeyAt(const char* name, CameraKeyTime t);
    void ShiftTrackKeys(const char* name, float dt, bool before, bool after);
    bool GetTrackKey(const char* name, int index, float& value, float& time) const;
    void SetTrackKeyValue(const char* name, int index, float value);
    // The component at time t through the first driver of any type (the attribute's value without one).
    float EvaluateTrackAt(const char* name, float t);
    // Once per camera: key tracks of the older pose convention (world to
    // camera) become camera to world: position keys aligned on their curves
    // and negated, quaternion x, y, z negated; the current pose likewise.
    void ConvertKeyTracks();

    // Attributes, in the order they are declared.
    FxButtonAction keyPositionAction = &PressKeyPosition;
    FxButtonAction keyRotationAction = &PressKeyRotation;
    glm::vec3 CamPosition{0.0f, 0.0f, -100.0f};
    glm::vec4 CamQuaternion{0.0f, 0.0f, 0.0f, 1.0f}; // x y z w
    float CamFov = 60.0f;   // vertical field of view, degrees
    float CamFar = 1000.0f; // far plane
    uint8_t Flipz = 0;
    glm::vec2 VanishingPt{0.0f}; // shifts the vanishing point by (+x, -y) in clip space
    uint8_t LocalUpdate = 0;     // only updated outside a nested timeline
    int32_t ControlMode = CameraControlMode_None;
    float SpeedPos = 0.5f;  // 0..1: pad translation speed
    float SpeedRot = 0.5f;  // 0..1: pad rotation speed
    float SpeedTime = 0.5f; // 0..1: pad time-scrub speed
    std::string AttachFxSource;
    glm::vec3 AttachOffsetLocal{0.0f}; // stored only
    glm::vec3 AttachOffsetWorld{0.0f};
    std::string DistanceFxTarget;
    float DistanceFactor = 1.0f; // 1 no pull, 0 on the target's origin
    std::string LookAtFxTarget;
    glm::vec3 LookAtOffsetLocal{0.0f};
    glm::vec3 LookAtOffsetWorld{0.0f};
    float OffsetModulo = 1.0f; // factor on the four offsets
    glm::vec3 OffsetWorldPos{0.0f};
    glm::vec3 OffsetWorldRot{0.0f}; // degrees, about the eye's own axes
    glm::vec3 OffsetLocalPos{0.0f}; // along the camera's axes
    glm::vec3 OffsetLocalRot{0.0f}; // degrees, about the world origin

    rvTransform cameraTransform; // camera to world; the effect's transform from OnPlay on
    glm::mat4 projection{1.0f};  // the last computed matrices
    glm::mat4 view{1.0f};
    // The pose at the end of the last update, which the locked modes keep.
    glm::vec3 savedPosition{0.0f, 0.0f, -100.0f};
    glm::vec4 savedQuaternion{0.0f, 0.0f, 0.0f, 1.0f};
    double lastPadTime = -1.0; // frame clock seconds of the last pad pass; -1: none since OnPlay
    float nudgeRemainder = 0.0f; // seconds of NudgeTime not yet a whole tick
    bool jumpLatch = false;      // JumpToKey jumped and waits for the press to end
    bool converted = false;      // ConvertKeyTracks ran
    // Each pad keeps its own presses, so that two pads never undo each other's latches.
    struct PadLatches {
        bool jump = false;
        bool start = false;
    };
    std::array<PadLatches, 16> padLatches{};
    // The effects the camera attaches to, is pulled towards and looks at;
    // none once the effect is destroyed.
    DependencyLink<fxBase> attached;
    DependencyLink<fxBase> distance;
    DependencyLink<fxBase> lookAt;

private:
    // The buttons' actions: the key operations at the current time.
    static void PressKeyPosition(fxBase* effect);
    static void PressKeyRotation(fxBase* effect);
    bool IsNestedLocalUpdate() const;
    bool IsPadActive() const;
    // Update steps.
    void FollowAttached(glm::vec3& position, CameraAxes& axes, const glm::quat& q);
    void FollowDistance(glm::vec3& position);
    void FollowLookAt(const glm::vec3& position, CameraAxes& axes);
    void UpdateView(const glm::vec3& position, const CameraAxes& axes);
    void LinkByName(DependencyLink<fxBase>& link, const std::string& name);

    // The gamepad pass (fxCameraGamepad.cpp): flight, time and key editing
    // from every pad with a mapping, in id order. Changes "CamPosition", the
    // working rotation q and, when the Y button levels, the axes.
    void RunGamepadPass(glm::quat& q, CameraAxes& axes);
    void ApplyGamepad(int id, const platform::GamepadState& pad, float dt, glm::quat& q, CameraAxes& axes);
    void ToggleOnStart(int id, const platform::GamepadState& pad);
    void Fly(const platform::GamepadState& pad, float dt, glm::quat& q, CameraAxes& axes);

    // Tracks (fxCameraKeys.cpp).
    NoneDriver* FindDriverOf(const FxAttribute& node) const;
    KeyFrameDriver* FindKeyTrack(const char* name) const;
    void AlignPositionKeys();
    void NegateTrackKeys(const char* name);
};

// The rotation of a stored "CamQuaternion" (x y z w): normalised, and none
// for a quaternion of no finite length.
glm::quat CameraRotation(const glm::vec4& xyzw);
// Levels a rotation: its X axis made horizontal and unit, Y straight up, the
// heading kept; false, q unchanged, when X points straight up or down.
bool LevelRotation(glm::quat& q, CameraAxes& axes);
