// The camera's key editing on real key-frame drivers: keying the pose,
// deleting and shifting keys, nudging the time, jumping between keys and
// converting older tracks.
#include "nimbar/effects/camera/fxCamera.h"

#include "effects/camera/CameraTestSupport.h"
#include "nimbar/drivers/KeyFrameDriver.h"
#include "nimbar/effects/framework/NoneDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace camera_test;

namespace {

using KeyValues = std::vector<std::pair<int, float>>; // (tick, value)

// A key-frame driver of the camera's JSON on `attribute` holding these keys.
std::string KeyTrack(const char* attribute, const KeyValues& keys, int interpolation = KeyFrameInterpolation_Linear) {
    std::string list;
    for (size_t i = 0; i < keys.size(); ++i)
        list += (i ? ", " : "") + std::string("{\"f\": ") + std::to_string(keys[i].first) +
                ", \"v\": " + std::to_string(keys[i].second) + ", \"i\": " + std::to_string(i + 1) + "}";
    return std::string(R"({"_eType": 1, "_attribName": ")") + attribute +
           R"(", "_eInterpolation": )" + std::to_string(interpolation) + R"(, "_aKeys": [)" + list + "]}";
}

// A camera "Cam" over ticks 0..600 with these drivers (KeyTrack texts joined by commas).
std::string CameraWith(const std::string& drivers, const std::string& properties = "") {
    return Item("fxCamera", R"("Name": "Cam", )" + properties + R"("_apAttribDrivers": [)" + drivers + "]");
}

const KeyFrameDriver* TrackOf(const fxCamera& camera, const char* attribute) {
    for (const auto& driver : camera.drivers)
        if (driver->attribute && driver->attribute->fullName == attribute)
            return dynamic_cast<const KeyFrameDriver*>(driver.get());
    return nullptr;
}

KeyValues KeysOf(const fxCamera& camera, const char* attribute) {
    KeyValues keys;
    if (const KeyFrameDriver* track = TrackOf(camera, attribute))
        for (const KeyRecord& key : track->GetKeys()) keys.emplace_back(key.tick, key.value);
    return keys;
}

// The camera and its timeline both at `tick` (the camera's item starts at 0).
void MoveTo(CameraTimeline& scene, float seconds) {
    scene.sequence->time = seconds;
    scene.Camera().localTime = seconds;
}

float Seconds(int ticks) { return static_cast<float>(ticks) / 60.0f; }

void ExpectKeys(const KeyValues& got, const KeyValues& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].first, want[i].first) << "key " << i;
        EXPECT_NEAR(got[i].second, want[i].second, 1e-5f) << "key " << i;
    }
}

class CameraKeys : public CameraFixture {};

} // namespace

TEST_F(CameraKeys, KeyPositionUpdatesTheKeysOfItsTickOrAddsNewOnes) {
    CameraTimeline scene(Item("fxCamera", R"("Name": "Cam", "CamPosition.x": 1, "CamPosition.y": 2, "CamPosition.z": 3)"));
    fxCamera& camera = scene.Camera();
    // The button runs the same operation at the current time.
    FxAttribute* button = camera.classInfo->FindAttribute("Key Position");
    ASSERT_NE(button, nullptr);
    button->ValueIn<FxButtonAction>(&camera)(&camera);
    camera.CamPosition = glm::vec3(4.0f, 5.0f, 6.0f);
    camera.KeyPosition(CameraKeyTime::Now());
    ASSERT_EQ(camera.drivers.size(), 3u) << "three tracks, not six";
    ExpectKeys(KeysOf(camera, "CamPosition.x"), (KeyValues{{0, 4.0f}}));
    ExpectKeys(KeysOf(camera, "CamPosition.z"), (KeyValues{{0, 6.0f}}));

    MoveTo(scene, 1.0f);
    camera.CamPosition.x = 8.0f;
    camera.KeyPosition(CameraKeyTime::Now());
    ExpectKeys(KeysOf(camera, "CamPosition.x"), (KeyValues{{0, 4.0f}, {60, 8.0f}}));
    // At a given time the key takes the track's value there: on the line from 4 to 8.
    dynamic_cast<KeyFrameDriver&>(*camera.drivers[0])._eInterpolation = KeyFrameInterpolation_Linear;
    camera.KeyPosition(CameraKeyTime::At(0.5f));
    ExpectKeys(KeysOf(camera, "CamPosition.x"), (KeyValues{{0, 4.0f}, {30, 6.0f}, {60, 8.0f}}));
    EXPECT_FLOAT_EQ(camera.localTime, 1.0f) << "the local time is restored";

    camera.CamQuaternion = glm::vec4(0.0f, 0.6f, 0.0f, 0.8f);
    camera.KeyRotation(CameraKeyTime::Now());
    ASSERT_EQ(camera.drivers.size(), 7u);
    ExpectKeys(KeysOf(camera, "CamQuaternion.w"), (KeyValues{{60, 0.8f}}));
}

TEST_F(CameraKeys, TrackOperationsIgnoreTracksOfOtherDriverTypesAndUnknownNames) {
    CameraTimeline scene(CameraWith(R"({"_eType": 2, "_attribName": "CamPosition.y"})"));
    fxCamera& camera = scene.Camera();
    ASSERT_EQ(camera.drivers.size(), 1u);
    float value = 0.0f, time = 0.0f;
    for (const char* name : {"CamPosition.y", "Nothing", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(name ? name : "null");
        EXPECT_EQ(camera.AddKeyAtCurrentTime(name, CameraKeyTime::Now()), -1);
        EXPECT_FALSE(camera.GetTrackKey(name, 0, value, time));
        camera.DeleteTrackKeyAt(name, CameraKeyTime::At(0.0f));
        camera.ShiftTrackKeys(name, 1.0f, true, true);
        camera.SetTrackKeyValue(name, 0, 1.0f);
    }
    EXPECT_EQ(camera.drivers.size(), 1u);
    EXPECT_EQ(camera.EvaluateTrackAt(nullptr, 0.0f), 0.0f);
    // Evaluation reads through a driver of any type: the sine's top at a quarter period.
    EXPECT_NEAR(camera.EvaluateTrackAt("CamPosition.y", 0.5f), 1.0f, 1e-5f);
    camera.KeyPosition(CameraKeyTime::Now());
    EXPECT_EQ(camera.drivers.size(), 3u) << "x and z get tracks, y keeps its sine";
}

TEST_F(CameraKeys, DeleteKeysAtRemovesTheKeysOfThatTickFromTheSevenTracks) {
    std::string drivers;
    for (const char* name : fxCamera::kPositionTracks) drivers += KeyTrack(name, {{0, 1.0f}, {60, 2.0f}}) + ",";
    for (const char* name : fxCamera::kRotationTracks) drivers += KeyTrack(name, {{0, 0.0f}, {60, 1.0f}}) + ",";
    drivers += KeyTrack("CamFov", {{60, 40.0f}});
    CameraTimeline scene(CameraWith(drivers));
    fxCamera& camera = scene.Camera();
    camera.DeleteKeysAt(CameraKeyTime::At(1.0f));
    for (const char* name : {"CamPosition.y", "CamQuaternion.w"}) EXPECT_EQ(KeysOf(camera, name).size(), 1u) << name;
    EXPECT_EQ(KeysOf(camera, "CamFov").size(), 1u) << "only the pose tracks";
    camera.DeleteKeysAt(CameraKeyTime::Now()); // the local time, 0
    EXPECT_TRUE(KeysOf(camera, "CamPosition.x").empty());
    EXPECT_TRUE(KeysOf(camera, "CamQuaternion.z").empty());
}

// KeyValues at 10, 20, 30, 40 (values 1..4), the current tick 20 unless told otherwise.
TEST_F(CameraKeys, ShiftKeysMovesTheCurrentKeysWithThoseBeforeOrAfter) {
    struct Case {
        const char* what;
        int ticks;
        bool before, after;
        KeyValues expected;
        int current = 20;
    };
    const Case cases[] = {
        {"two earlier with those before", -2, true, false, {{8, 1}, {18, 2}, {30, 3}, {40, 4}}},
        {"three later with those after", 3, false, true, {{10, 1}, {23, 2}, {33, 3}, {43, 4}}},
        {"two earlier alone", -2, false, false, {{10, 1}, {18, 2}, {30, 3}, {40, 4}}},
        // Landing on the key before removes it; the keys after still move by one step each.
        {"ten earlier with those after", -10, false, true, {{10, 2}, {20, 3}, {30, 4}}},
        {"ten later with those before", 10, true, false, {{20, 1}, {30, 2}, {40, 4}}},
        {"no key at the current tick", -2, true, true, {{10, 1}, {20, 2}, {30, 3}, {40, 4}}, 25},
        {"less than half a tick", 0, true, true, {{10, 1}, {20, 2}, {30, 3}, {40, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const KeyValues keys{{10, 1}, {20, 2}, {30, 3}, {40, 4}};
        CameraTimeline scene(CameraWith(KeyTrack("CamPosition.x", keys) + "," + KeyTrack("CamQuaternion.w", keys)));
        fxCamera& camera = scene.Camera();
        MoveTo(scene, Seconds(c.current));
        camera.ShiftKeys(c.ticks == 0 ? 0.004f : Seconds(c.ticks), c.before, c.after);
        ExpectKeys(KeysOf(camera, "CamPosition.x"), c.expected);
        ExpectKeys(KeysOf(camera, "CamQuaternion.w"), c.expected);
    }
}

TEST_F(CameraKeys, NudgeTimeMovesInWholeTicksWithinTheTimeline) {
    struct Step {
        float seconds;
        bool shiftKeys;
        int expectedTick;    // of the timeline's time afterwards
        int expectedKeyTick; // of the key that started at tick 30
    };
    CameraTimeline scene(CameraWith(KeyTrack("CamPosition.x", {{30, 1.0f}})));
    fxCamera& camera = scene.Camera();
    MoveTo(scene, Seconds(30));
    const Step steps[] = {
        {0.004f, true, 30, 30},    // below half a tick: kept for later
        {0.004f, true, 30, 30},    // 0.008 s, still below
        {0.004f, true, 31, 31},    // 0.012 s: one tick, the key travels with it
        {Seconds(2), false, 33, 31}, // the keys stay
        {-100.0f, false, 0, 31},   // not before the start
        {100.0f, false, 600, 31},  // nor past the end
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.seconds);
        camera.NudgeTime(step.seconds, false, step.shiftKeys, false);
        EXPECT_NEAR(scene.sequence->time, Seconds(step.expectedTick), 1e-5f);
        ExpectKeys(KeysOf(camera, "CamPosition.x"), (KeyValues{{step.expectedKeyTick, 1.0f}}));
        camera.localTime = scene.sequence->time;
    }
}

TEST_F(CameraKeys, JumpToKeyGoesToTheNearestKeyOfAnyKeyTrackOncePerPress) {
    CameraTimeline scene(CameraWith(KeyTrack("CamPosition.x", {{60, 1.0f}, {180, 2.0f}}) + "," +
                                    KeyTrack("CamQuaternion.w", {{120, 1.0f}}) + "," + KeyTrack("CamFov", {{90, 40.0f}})));
    fxCamera& camera = scene.Camera();
    MoveTo(scene, 1.0f);
    struct Press {
        bool previous, next;
        int expectedTick;
    };
    const Press presses[] = {
        {false, true, 90},   // CamFov's key is nearer than the pose tracks'
        {false, true, 90},   // still held: no second jump
        {false, false, 90},  // released
        {false, true, 120},
        {false, false, 120},
        {true, false, 90},
        {false, false, 90},
        {true, true, 90},    // both: nothing
        {false, false, 90},
        {false, true, 120},
        {false, false, 120},
        {false, true, 180},
        {false, false, 180},
        {false, true, 180},  // no key after the last
    };
    for (const Press& press : presses) {
        SCOPED_TRACE(testing::Message() << press.previous << press.next << " -> " << press.expectedTick);
        camera.JumpToKey(press.previous, press.next);
        EXPECT_NEAR(scene.sequence->time, Seconds(press.expectedTick), 1e-5f);
        camera.localTime = scene.sequence->time;
    }
}

TEST_F(CameraKeys, OlderTracksConvertOnceInRunModeZeroOnly) {
    const std::string drivers = KeyTrack("CamPosition.x", {{0, 1.0f}, {60, 2.0f}}, KeyFrameInterpolation_Spline) + "," +
                                KeyTrack("CamPosition.y", {{30, 5.0f}}) + "," +
                                KeyTrack("CamQuaternion.y", {{0, 0.6f}}) + "," + KeyTrack("CamQuaternion.w", {{0, 0.8f}});
    CameraTimeline editor(CameraWith(drivers, R"("CamPosition.z": 7, )"), 0);
    fxCamera& converted = editor.Camera();
    // Aligned on the curves (x's spline passes 1.5 halfway), then negated.
    ExpectKeys(KeysOf(converted, "CamPosition.x"), (KeyValues{{0, -1.0f}, {30, -1.5f}, {60, -2.0f}}));
    ExpectKeys(KeysOf(converted, "CamPosition.y"), (KeyValues{{0, -5.0f}, {30, -5.0f}, {60, -5.0f}}));
    ExpectKeys(KeysOf(converted, "CamPosition.z"), (KeyValues{{0, -7.0f}, {30, -7.0f}, {60, -7.0f}}));
    ExpectKeys(KeysOf(converted, "CamQuaternion.y"), (KeyValues{{0, -0.6f}}));
    ExpectKeys(KeysOf(converted, "CamQuaternion.w"), (KeyValues{{0, 0.8f}}));
    converted.ConvertKeyTracks(); // once per camera: nothing now
    ExpectKeys(KeysOf(converted, "CamPosition.x"), (KeyValues{{0, -1.0f}, {30, -1.5f}, {60, -2.0f}}));

    CameraTimeline production(CameraWith(drivers, R"("CamPosition.z": 7, )"), 3);
    ExpectKeys(KeysOf(production.Camera(), "CamPosition.x"), (KeyValues{{0, 1.0f}, {60, 2.0f}}));
    ExpectKeys(KeysOf(production.Camera(), "CamQuaternion.y"), (KeyValues{{0, 0.6f}}));
    EXPECT_EQ(TrackOf(production.Camera(), "CamPosition.z"), nullptr);
}

// KeyValues shifted before the item's start (or read so from a file) align on
// the curves there too: a key at a negative time is a time like any other.
TEST_F(CameraKeys, AlignedKeysKeepTheCurvesWhereverTheEarliestKeyLies) {
    struct Case {
        int first; // tick of x's first key
        KeyValues x, y, z; // after the conversion
    };
    const Case cases[] = {
        {0, {{0, -1.0f}, {30, -1.5f}, {60, -2.0f}}, {{0, -5.0f}, {30, -5.0f}, {60, -5.0f}},
         {{0, -7.0f}, {30, -7.0f}, {60, -7.0f}}},
        {-30, {{-30, -1.0f}, {30, -5.0f / 3.0f}, {60, -2.0f}}, {{-30, -5.0f}, {30, -5.0f}, {60, -5.0f}},
         {{-30, -7.0f}, {30, -7.0f}, {60, -7.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        const std::string drivers = KeyTrack("CamPosition.x", {{c.first, 1.0f}, {60, 2.0f}}) + "," +
                                    KeyTrack("CamPosition.y", {{30, 5.0f}});
        CameraTimeline editor(CameraWith(drivers, R"("CamPosition.z": 7, )"), 0);
        ExpectKeys(KeysOf(editor.Camera(), "CamPosition.x"), c.x);
        ExpectKeys(KeysOf(editor.Camera(), "CamPosition.y"), c.y);
        ExpectKeys(KeysOf(editor.Camera(), "CamPosition.z"), c.z);
    }
}

// A key at a time before the start is found by that time, not taken for the current one.
TEST_F(CameraKeys, KeysBeforeTheStartAreDeletedByTheirTime) {
    CameraTimeline scene(CameraWith(KeyTrack("CamPosition.x", {{-30, 1.0f}, {0, 2.0f}})));
    fxCamera& camera = scene.Camera();
    camera.DeleteTrackKeyAt("CamPosition.x", CameraKeyTime::At(-0.5f));
    ExpectKeys(KeysOf(camera, "CamPosition.x"), (KeyValues{{0, 2.0f}}));
}

TEST_F(CameraKeys, ConversionTurnsTheCurrentPoseAround) {
    CameraTimeline editor(Item("fxCamera", R"("Name": "Cam", "CamPosition.x": 1, "CamPosition.y": 2, "CamPosition.z": 3,
        "CamQuaternion.x": 0.1, "CamQuaternion.y": 0.2, "CamQuaternion.z": 0.3, "CamQuaternion.w": 0.9)"), 0);
    EXPECT_EQ(editor.Camera().CamPosition, glm::vec3(-1.0f, -2.0f, -3.0f));
    EXPECT_EQ(editor.Camera().CamQuaternion, glm::vec4(-0.1f, -0.2f, -0.3f, 0.9f));
    EXPECT_TRUE(editor.Camera().drivers.empty());
}
