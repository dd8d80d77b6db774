// The camera's gamepad pass with recorded pad states handed in through the
// gamepad adapter, frame by frame on a hand-made frame clock.
#include "nimbar/effects/camera/fxCamera.h"

#include "effects/camera/CameraTestSupport.h"
#include "nimbar/drivers/KeyFrameDriver.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace camera_test;
using platform::GamepadState;

namespace {

// Half a second is exact in binary, so adding it to the clock again and again brings no rounding
// of its own.
constexpr float kFrame = 0.5f; // seconds between passes
// At the default speeds (0.5): 5.1 units and 1.1 radians per second.
constexpr float kStep = 5.1f * kFrame;
// One pass at full tilt thus moves 2.55 units or turns 0.55 radians, about 31.5 degrees.
constexpr float kTurn = 1.1f * kFrame;

// A released trigger reads -1 and a fully pressed one 1. Left at 0 it would count as half pressed.
GamepadState Rest() {
    GamepadState pad;
    pad.axes[platform::GamepadAxis_LeftTrigger] = -1.0f;
    pad.axes[platform::GamepadAxis_RightTrigger] = -1.0f;
    return pad;
}

// The pad is taken by value and returned, so calls can be nested to combine inputs:
// Pressing({...}, Tilting(...)) keeps the tilt and adds the buttons.
GamepadState Pressing(std::initializer_list<platform::GamepadButton> buttons, GamepadState pad = Rest()) {
    for (platform::GamepadButton button : buttons) pad.buttons[static_cast<size_t>(button)] = 1;
    return pad;
}

GamepadState Tilting(platform::GamepadAxis axis, float value, GamepadState pad = Rest()) {
    pad.axes[static_cast<size_t>(axis)] = value;
    return pad;
}

// Pads by id, answering through the adapter's seam; every read is counted.
class RecordedPads {
public:
    RecordedPads() {
        // The source captures `this`, so the object must stay at its address while the adapter can
        // still call it.
        platform::SetGamepadSource([this](int id, GamepadState& state) {
            // Counted before the lookup, so ids without a pad count too: a pass over all ids adds
            // kGamepadIdCount, whatever is recorded.
            ++reads;
            const auto found = pads.find(id);
            if (found == pads.end()) return false;
            state = found->second;
            return true;
        });
    }
    std::map<int, GamepadState> pads;
    int reads = 0;
};

// glm's four-float constructor takes w first, while the camera stores x, y, z, w. The identity
// glm::quat(1, 0, 0, 0) is therefore stored as (0, 0, 0, 1).
glm::vec4 AsStored(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }

void SetPose(fxCamera& camera, const glm::quat& q) { camera.CamQuaternion = AsStored(q); }

// One pass: the frame clock advanced by `seconds`, then the camera's update.
void Frame(fxCamera& camera, float seconds = kFrame) {
    // OnUpdate takes no time step: the pad pass works with the time since `lastPadTime` on this
    // shared clock, so the clock must advance before the call.
    RenderBuffer::Clock.totalTime += seconds;
    camera.OnUpdate();
}

void ExpectRotationNear(const glm::vec4& got, const glm::quat& want) {
    // q and -q are one rotation.
    const float sign = glm::dot(got, AsStored(want)) < 0.0f ? -1.0f : 1.0f;
    // A stored (0, 0, 0, -1) against the identity gives a dot product of -1, so the wanted values
    // are negated before they are compared.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], sign * AsStored(want)[i], 1e-5f) << "component " << i;
}

// Heading of the view direction (-Z) about the world vertical, degrees.
float Heading(const glm::vec4& stored) {
    // Column 2 of the matrix is the camera's Z axis. An unturned camera looks along (0, 0, -1),
    // which gives 0 degrees; a yaw of 90 looks along (-1, 0, 0), which gives 90.
    const glm::vec3 forward = -glm::mat3_cast(CameraRotation(stored))[2];
    return glm::degrees(std::atan2(-forward.x, -forward.z));
}

// The order of the members matters: `camera` refers into `scene`, so `scene` has to be built
// before it.
class CameraGamepad : public CameraFixture {
protected:
    // A camera flown by the pad whatever is selected.
    CameraTimeline scene{Item("fxCamera", R"("Name": "Cam", "ControlMode": 2)") + "," +
                         Item("fxMarker", R"("Name": "Other")")};
    fxCamera& camera = scene.Camera();
    RecordedPads recorded;
};

} // namespace

TEST_F(CameraGamepad, TheFirstPassAfterOnPlayMovesNothing) {
    recorded.pads[0] = Tilting(platform::GamepadAxis_LeftY, -1.0f, Tilting(platform::GamepadAxis_RightX, 1.0f));
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        camera.SetState(2);
        camera.SetState(3);
        const glm::vec3 position = camera.CamPosition;
        // Taken as elapsed time, these ten seconds would carry the camera 51 units. The first pass
        // must only note the time, and in the second round it must not measure from the round
        // before.
        Frame(camera, 10.0f);
        EXPECT_EQ(camera.CamPosition, position);
        ExpectRotationNear(camera.CamQuaternion, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        Frame(camera);
        // The right stick yaws in the same pass, so this also fixes the order: the move follows
        // the pose before the turn. After the turn, z would gain only 2.55 x cos(0.55), about
        // 2.17.
        EXPECT_NEAR(camera.CamPosition.z, position.z + kStep, 1e-4f) << "stick up: along +Z";
        // The yaw is undone so that the next round starts unturned; the position is simply read
        // again.
        SetPose(camera, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    }
}

TEST_F(CameraGamepad, StartStopsAndStartsTheTimelineOncePerPressKeepingItsTime) {
    scene.sequence->playing = true;
    scene.sequence->time = 2.0f;
    fxBase& other = scene.Find("Other");
    struct Press {
        bool start;
        bool playing;
        int state; // of every effect
    };
    // A press held over two passes acts once: the second row still finds the timeline stopped.
    // Only after the release in the third row does a press start it again.
    const Press presses[] = {{true, false, 1}, {true, false, 1}, {false, false, 1}, {true, true, 2}, {true, true, 2}};
    recorded.pads[0] = Rest();
    Frame(camera);
    for (const Press& press : presses) {
        recorded.pads[0] = press.start ? Pressing({platform::GamepadButton_Start}) : Rest();
        // Moved by hand in each pass, so that a matrix left over from the pass before would show
        // in the checks below.
        camera.CamPosition.x += 1.0f;
        Frame(camera);
        EXPECT_EQ(scene.sequence->playing, press.playing);
        EXPECT_EQ(camera.state, press.state);
        EXPECT_EQ(other.state, press.state);
        EXPECT_FLOAT_EQ(scene.sequence->time, 2.0f);
        // The update finishes even when it stopped its own camera.
        EXPECT_EQ(RenderBuffer::Default.camera.view, camera.view);
        EXPECT_NEAR(camera.cameraTransform.matrix[3][0], camera.CamPosition.x, 1e-4f);
    }
}

TEST_F(CameraGamepad, TriggersAtRestScrubNothingAndPressedScrubInWholeTicks) {
    recorded.pads[0] = Rest();
    for (int frame = 0; frame < 4; ++frame) Frame(camera);
    EXPECT_EQ(scene.sequence->time, 0.0f);
    // Time speed (0.5 x 8 + 0.1) x 0.1 = 0.41 per unit of trigger difference: 0.41 s over half a
    // second, of which 25 whole ticks move the time.
    recorded.pads[0] = Tilting(platform::GamepadAxis_RightTrigger, 1.0f, Tilting(platform::GamepadAxis_LeftTrigger, -1.0f));
    Frame(camera);
    // The trigger difference is 2, so 0.41 x 2 x 0.5 = 0.41 seconds, or 24.6 ticks. That rounds to
    // 25; cutting it off would give 24.
    EXPECT_NEAR(scene.sequence->time, 25.0f / 60.0f, 1e-5f);
}

TEST_F(CameraGamepad, WhilePlayingOnlyScrubbingAndStartAct) {
    scene.sequence->playing = true;
    // This key gives the buttons something to shift or delete, and its track is the only driver
    // the camera may have at the end.
    ASSERT_GE(camera.AddKeyAtCurrentTime("CamPosition.x", CameraKeyTime::Now()), 0);
    GamepadState everything = Pressing({platform::GamepadButton_A, platform::GamepadButton_X, platform::GamepadButton_Y,
                                        platform::GamepadButton_RightBumper, platform::GamepadButton_RightThumb,
                                        platform::GamepadButton_DpadUp, platform::GamepadButton_DpadRight},
                                       Tilting(platform::GamepadAxis_LeftX, 1.0f, Tilting(platform::GamepadAxis_RightY, 1.0f)));
    everything.axes[platform::GamepadAxis_RightTrigger] = 1.0f;
    recorded.pads[0] = everything;
    Frame(camera);
    // The first pass after the start has no elapsed time to scrub by, so the time moves in this
    // one.
    Frame(camera);
    // The camera's place when its properties give none, so neither the stick nor the d-pad has
    // moved it.
    EXPECT_EQ(camera.CamPosition, glm::vec3(0.0f, 0.0f, -100.0f));
    ExpectRotationNear(camera.CamQuaternion, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    // Keying the pose would have brought the number of tracks to seven.
    EXPECT_EQ(camera.drivers.size(), 1u) << "no keys made";
    EXPECT_EQ(dynamic_cast<KeyFrameDriver&>(*camera.drivers[0]).GetKeys().at(0).tick, 0) << "no keys shifted";
    EXPECT_GT(scene.sequence->time, 0.0f) << "scrubbed";
}

// From a turned pose, one pass of half a second: translations along the
// pose's axes, yaw about the world vertical, pitch and roll about the camera's own axes.
TEST_F(CameraGamepad, StoppedTheSticksAndPadFlyTheCamera) {
    using platform::GamepadAxis_LeftX, platform::GamepadAxis_LeftY, platform::GamepadAxis_RightX,
        platform::GamepadAxis_RightY;
    const glm::quat start = glm::normalize(glm::quat(0.9f, 0.2f, 0.3f, 0.1f));
    // The columns are the camera's own axes in world space, which is why the expected moves are
    // multiples of them.
    const glm::mat3 axes = glm::mat3_cast(start);
    const glm::vec3 x = axes[0], y = axes[1], z = axes[2];
    struct Case {
        const char* what;
        GamepadState pad;
        glm::vec3 move;
        glm::quat turned;
    };
    // The side of the product decides the axis: a turn multiplied from the left is about the
    // world's axis, one from the right about the camera's own. With a start pose tilted on all
    // axes the two give different results, so a mix-up cannot pass.
    const Case cases[] = {
        {"stick right strafes along -X", Tilting(GamepadAxis_LeftX, 1.0f), -kStep * x, start},
        {"stick up moves along +Z", Tilting(GamepadAxis_LeftY, -1.0f), kStep * z, start},
        {"within the dead zone", Tilting(GamepadAxis_LeftX, 0.05f, Tilting(GamepadAxis_RightY, -0.04f)), {}, start},
        {"d-pad up rises half as fast", Pressing({platform::GamepadButton_DpadUp}), 0.5f * kStep * y, start},
        {"d-pad up and down", Pressing({platform::GamepadButton_DpadUp, platform::GamepadButton_DpadDown}), {}, start},
        {"right stick right yaws", Tilting(GamepadAxis_RightX, 1.0f), {},
         glm::angleAxis(-kTurn, glm::vec3(0, 1, 0)) * start},
        {"right stick down pitches", Tilting(GamepadAxis_RightY, 1.0f), {},
         start * glm::angleAxis(kTurn, glm::vec3(1, 0, 0))},
        {"d-pad right rolls", Pressing({platform::GamepadButton_DpadRight}), {},
         start * glm::angleAxis(kTurn, glm::vec3(0, 0, 1))},
        {"d-pad left and right", Pressing({platform::GamepadButton_DpadRight, platform::GamepadButton_DpadLeft}), {},
         start},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const glm::vec3 from(1.0f, 2.0f, 3.0f);
        camera.CamPosition = from;
        SetPose(camera, start);
        recorded.pads[0] = c.pad;
        // Makes the elapsed time exactly one kFrame for every case. Without it the first case
        // could be the pass after the start, which moves nothing.
        camera.lastPadTime = RenderBuffer::Clock.totalTime;
        Frame(camera);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(camera.CamPosition[i], from[i] + c.move[i], 1e-4f) << "axis " << i;
        ExpectRotationNear(camera.CamQuaternion, c.turned);
    }
}

TEST_F(CameraGamepad, StickPressesKeyThePoseOrDeleteItsKeys) {
    struct Case {
        std::initializer_list<platform::GamepadButton> buttons;
        size_t keysAfter; // on each of the seven tracks
    };
    const Case cases[] = {{{platform::GamepadButton_RightThumb}, 1},
                          {{platform::GamepadButton_LeftThumb}, 0},
                          {{platform::GamepadButton_RightThumb, platform::GamepadButton_LeftThumb}, 1}};
    for (const Case& c : cases) {
        // Keying and then deleting leaves no key at the current tick, so the count below is the
        // work of the buttons alone. The emptied tracks themselves stay, which is why there are
        // seven even in the case that ends with no keys.
        camera.KeyPosition(CameraKeyTime::Now());
        camera.DeleteKeysAt(CameraKeyTime::Now());
        recorded.pads[0] = Pressing(c.buttons);
        Frame(camera);
        ASSERT_EQ(camera.drivers.size(), 7u);
        for (const auto& driver : camera.drivers)
            EXPECT_EQ(dynamic_cast<KeyFrameDriver&>(*driver).GetKeys().size(), c.keysAfter) << driver->_attribName;
    }
}

// The heading stays whatever the roll: an X axis of length cos(roll) would
// turn it (to 81.8 degrees under a roll of 30, 53.1 under 60).
TEST_F(CameraGamepad, TheYButtonLevelsThePoseKeepingItsHeading) {
    struct Case {
        float headingDegrees, rollDegrees, pitchDegrees;
    };
    for (const Case& c : {Case{90, 30, 0}, Case{90, 60, 0}, Case{-40, 0, 20}, Case{150, -70, 0}}) {
        SCOPED_TRACE(testing::Message() << c.headingDegrees << " " << c.rollDegrees << " " << c.pitchDegrees);
        // Read from the right: the roll is about the camera's own Z, then the pitch, and the
        // heading comes last about the world vertical. Levelling has to leave just that leftmost
        // factor.
        const glm::quat start = glm::angleAxis(glm::radians(c.headingDegrees), glm::vec3(0, 1, 0)) *
                                glm::angleAxis(glm::radians(c.pitchDegrees), glm::vec3(1, 0, 0)) *
                                glm::angleAxis(glm::radians(c.rollDegrees), glm::vec3(0, 0, 1));
        SetPose(camera, start);
        // The button is not released between the cases, so levelling has to work in each pass it
        // is held, unlike Start.
        recorded.pads[0] = Pressing({platform::GamepadButton_Y});
        Frame(camera);
        ExpectRotationNear(camera.CamQuaternion, glm::angleAxis(glm::radians(c.headingDegrees), glm::vec3(0, 1, 0)));
        EXPECT_NEAR(Heading(camera.CamQuaternion), c.headingDegrees, 1e-3f);
    }
    // X straight up: no heading to keep, the pose stays.
    const glm::quat upright = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
    SetPose(camera, upright);
    // The Y button is still down from the last case, so this pass does try to level.
    Frame(camera);
    ExpectRotationNear(camera.CamQuaternion, upright);
}

TEST_F(CameraGamepad, PadsWithoutAMappingAreSkippedAndTheOthersActInIdOrder) {
    const glm::quat rolled = glm::angleAxis(glm::radians(40.0f), glm::vec3(0, 0, 1)) *
                             glm::angleAxis(glm::radians(25.0f), glm::vec3(1, 0, 0));
    SetPose(camera, rolled);
    // With no pad recorded yet this pass only uses up the start, so that the next one has half a
    // second to move by.
    Frame(camera);
    recorded.reads = 0;
    // Pad 3 levels, then pad 7 moves forward along the levelled Z (+Z: the heading is 0).
    recorded.pads[7] = Tilting(platform::GamepadAxis_LeftY, -1.0f);
    recorded.pads[3] = Pressing({platform::GamepadButton_Y});
    const glm::vec3 from = camera.CamPosition;
    Frame(camera);
    // Each id is asked once per pass, including those that answer with no pad.
    EXPECT_EQ(recorded.reads, platform::kGamepadIdCount);
    // Had pad 7 acted first, the move would have followed the tilted Z axis, by about 0.69 in x,
    // -0.83 in y and 2.31 in z.
    EXPECT_NEAR(camera.CamPosition.x, from.x, 1e-4f);
    EXPECT_NEAR(camera.CamPosition.y, from.y, 1e-4f);
    EXPECT_NEAR(camera.CamPosition.z, from.z + kStep, 1e-4f);
}

TEST_F(CameraGamepad, EachModeReadsThePadsOnlyWhenItFliesByThem) {
    struct Case {
        int mode;
        bool selected;
        bool reads;
    };
    // Mode 1 is the one whose answer depends on the selection, so it appears both ways. Modes 0
    // and 3 must ignore the pads even when selected; 2 and 4 must read them without it.
    const Case cases[] = {{0, true, false}, {1, false, false}, {1, true, true}, {2, false, true},
                          {3, true, false}, {4, false, true}};
    recorded.pads[0] = Tilting(platform::GamepadAxis_LeftX, 1.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.selected ? ", selected" : ""));
        camera.ControlMode = c.mode;
        // A pair naming no item is skipped.
        scene.sequence->selectedItems = {{5, 9}, {0, 3}};
        // The pair (0, 0) names the camera, the first item of the first track.
        if (c.selected) scene.sequence->selectedItems.emplace_back(0, 0);
        recorded.reads = 0;
        const glm::vec3 from = camera.CamPosition;
        camera.lastPadTime = RenderBuffer::Clock.totalTime;
        Frame(camera);
        EXPECT_EQ(recorded.reads, c.reads ? platform::kGamepadIdCount : 0);
        // The pose is unturned and the stick strafes, so a move shows in x.
        EXPECT_EQ(camera.CamPosition.x != from.x, c.reads);
    }
}
