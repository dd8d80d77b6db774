// The camera's class, its matrices from pose, links and offsets, and the
// values it refuses to turn into broken matrices; played by hand, no GL.
#include "nimbar/effects/camera/fxCamera.h"

#include "effects/camera/CameraTestSupport.h"
#include "effects/EffectClassChecks.h"
#include "nimbar/sequence/fxSequence.h"
#include "support/NonFinite.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace camera_test;
using namespace effect_checks;
using Type = FxAttributeType;

namespace {

const glm::vec3 kDefaultEye{0.0f, 0.0f, -100.0f};
// Has to stay below kDefaultEye, because constants of one file are initialised in the order they
// are written.
const glm::mat4 kDefaultView = ViewFrom(kDefaultEye, CameraAxes{});

// Markers for the links: "A" turned a quarter about Y and doubled, "T" and "L" moved.
const char* const kMarkers = R"({"FrameStart": 0, "FrameEnd": 600, "FX": {"Class": "fxMarker", "Properties": {
        "Name": "A", "Transform.Pos.x": 10, "Transform.Pos.y": 2, "Transform.Pos.z": -5, "Transform.Rot.y": 90,
        "Transform.Scale.x": 2, "Transform.Scale.y": 2, "Transform.Scale.z": 2}}},
    {"FrameStart": 0, "FrameEnd": 600, "FX": {"Class": "fxMarker", "Properties": {
        "Name": "T", "Transform.Pos.x": 3, "Transform.Pos.y": 4, "Transform.Pos.z": -20}}},
    {"FrameStart": 0, "FrameEnd": 600, "FX": {"Class": "fxMarker", "Properties": {
        "Name": "L", "Transform.Pos.x": 20, "Transform.Rot.z": 90}}})";

// Composes the matrix from the marker's position, rotation and scale itself, so the expectation
// does not depend on the camera having done so first.
glm::mat4 MatrixOf(const CameraTimeline& scene, const char* marker) {
    rvTransform3D& place = scene.Marker(marker).place;
    place.Compose();
    return place.matrix;
}

// The columns are not normalised, so a marker's scale survives as the length of its axes: 2 for
// "A".
CameraAxes ColumnsOf(const glm::mat4& m) { return {glm::vec3(m[0]), glm::vec3(m[1]), glm::vec3(m[2])}; }

} // namespace

TEST(fxCamera, DeclaresItsAttributesInOrderWithDefaultsRangesItemsAndTooltip) {
    ExpectOwnAttributes(*fxCamera::DeclareAttributes(),
                        {{"Key Position", Type::Button},
                         {"Key Rotation", Type::Button},
                         {"CamPosition", Type::Vec3, 0},
                         {"CamQuaternion", Type::Vec4, 0},
                         {"CamFov", Type::Float, 60, 1, 90},
                         {"CamFar", Type::Float, 1000, 10, 1000},
                         {"Flipz", Type::Bool, 0},
                         {"VanishingPt", Type::Vec2, 0, -1, 1},
                         {"LocalUpdate", Type::Bool, 0},
                         {"_Separator_", Type::Separator},
                         {"ControlMode", Type::Enum, 0, 0, 0,
                          "None|FreePad (When Selected)|FreePad (Always)|Locked|Locked FreePad (Always)"},
                         {"SpeedPos", Type::Float, 0.5f, 0, 1},
                         {"SpeedRot", Type::Float, 0.5f, 0, 1},
                         {"SpeedTime", Type::Float, 0.5f, 0, 1},
                         {"_Separator_", Type::Separator},
                         {"Attach/FxSource", Type::String},
                         {"Attach/OffsetLocal", Type::Vec3, 0},
                         {"Attach/OffsetWorld", Type::Vec3, 0},
                         {"Distance/FxTarget", Type::String},
                         {"Distance/Factor", Type::Float, 1, 0, 1},
                         {"LookAt/FxTarget", Type::String},
                         {"LookAt/OffsetLocal", Type::Vec3, 0},
                         {"LookAt/OffsetWorld", Type::Vec3, 0},
                         {"Offset/Modulo", Type::Float, 1},
                         {"Offset/WorldPos", Type::Vec3, 0},
                         {"Offset/WorldRot", Type::Vec3, 0},
                         {"Offset/LocalPos", Type::Vec3, 0},
                         {"Offset/LocalRot", Type::Vec3, 0}});
    FxClassInfo& info = *fxCamera::GetClassInfo();
    EXPECT_EQ(info.group, "Camera");
    EXPECT_EQ(info.editorColor, 0xff1e3bfeu) << "ARGB (255, 30, 59, 254)";
    EXPECT_EQ(info.parent, fxBase::GetClassInfo());
    EXPECT_EQ(info.FindAttribute("LocalUpdate")->tooltip, "Only updated outside sequence");
    EXPECT_FALSE(info.FindAttribute("Offset/Modulo")->HasRange());
    // Built straight from the class info, without a timeline or an update, so the matrices are
    // still the identity they start with.
    const fxCamera sample(&info);
    EXPECT_EQ(sample.CamPosition, glm::vec3(0.0f, 0.0f, -100.0f));
    EXPECT_EQ(sample.CamQuaternion, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(sample.projection, glm::mat4(1.0f));
    EXPECT_EQ(sample.view, glm::mat4(1.0f));
    // The values differ from the defaults and mix vector parts, numbers, a flag, an enum and a
    // link name, so a property lost in saving or loading would show.
    ExpectSaveLoadSaveFixpoint(R"({"Class": "fxCamera", "Properties": {"CamPosition.y": 3, "CamQuaternion.w": 0.5,
        "CamFov": 45, "Flipz": true, "ControlMode": 4, "Attach/FxSource": "A", "LookAt/OffsetLocal.z": 2,
        "Offset/Modulo": 0.5, "Offset/LocalRot.x": 30}})");
}

TEST(fxCamera, DefaultsLookAlongMinusZFromMinusHundredSixtyDegreesHigh) {
    const CameraScope scope;
    CameraTimeline scene(Item("fxCamera", R"("Name": "Cam")"));
    fxCamera& camera = scene.Camera();
    // Checked before the first OnUpdate: the pointer has to be in place once the timeline has
    // reached state 3, not only after an update.
    EXPECT_EQ(camera.transform, &camera.cameraTransform) << "from OnPlay on";
    camera.OnUpdate();
    // A target one unit further along -Z gives the direction; its distance does not matter to
    // glm::lookAt.
    ExpectNear(camera.view, glm::lookAt(kDefaultEye, glm::vec3(0.0f, 0.0f, -101.0f), glm::vec3(0, 1, 0)), 1e-6f);
    EXPECT_EQ(RenderBuffer::Default.camera.view, camera.view);
    // This matrix is the inverse of the view, so its translation is the eye itself, -100, where
    // the view's would be +100.
    EXPECT_NEAR(camera.cameraTransform.matrix[3][2], -100.0f, 1e-4f) << "the camera's transform is camera to world";
    EXPECT_NEAR(RenderBuffer::Default.camera.fieldOfView, glm::radians(60.0f), 1e-6f);

    // OnUpdate is called without a viewport here, so the projection is asked for separately with a
    // size of the test's choosing.
    camera.UpdateProjection(320, 180);
    ExpectNear(camera.projection, glm::perspectiveFov(glm::radians(60.0f), 320.0f, 180.0f, 0.001f, 1000.0f), 1e-6f);
    // The vanishing point moves the third column's first two entries only.
    camera.VanishingPt = glm::vec2(0.5f, 0.25f);
    camera.UpdateProjection(320, 180);
    glm::mat4 shifted = glm::perspectiveFov(glm::radians(60.0f), 320.0f, 180.0f, 0.001f, 1000.0f);
    // Clip w is -z, so an entry in this column is divided by -z and becomes a constant shift with
    // the opposite sign: -0.5 moves the picture right by 0.5, and +0.25 below moves it down by
    // 0.25, at every depth.
    shifted[2][0] = -0.5f;
    shifted[2][1] = 0.25f;
    ExpectNear(camera.projection, shifted, 1e-6f);
}

// Each case sets up its links by name in the timeline, updates the camera once and compares its
// view with one built from the markers' known places.
TEST(fxCamera, LinksAttachPullAndTurnTheCameraByTheirTargets) {
    const CameraScope scope;
    struct Case {
        const char* properties;
        std::function<glm::mat4(const CameraTimeline&)> view;
    };
    // The distance cases run from the target to the camera's own place: factor 0 puts the eye at
    // T, 0.5 halfway at (1.5, 2, -60), and 1 leaves it at the default eye. The last case names
    // targets that are not in the timeline, which leaves all three links without effect.
    const Case cases[] = {
        // Attached: the pose in A's space, shifted in the world; the axes carry
        // A's scale, so a local offset of 1 along Y moves the eye by 2.
        {R"("Attach/FxSource": "A", "CamPosition.z": 5, "Attach/OffsetWorld.x": 1, "Offset/LocalPos.y": 1)",
         [](const CameraTimeline& s) {
             // The pose is applied inside A's space, so its 5 units along Z are doubled by A's
             // scale and the eye ends up 10 units from A.
             const glm::mat4 m = MatrixOf(s, "A") * glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 5));
             const CameraAxes axes = ColumnsOf(m);
             EXPECT_NEAR(glm::length(axes.y), 2.0f, 1e-5f);
             // The world offset of 1 is added unscaled, while the local one follows the scaled
             // axis. The long axes do not stretch the view, because glm::lookAt normalises its
             // directions.
             return ViewFrom(glm::vec3(m[3]) + glm::vec3(1, 0, 0) + axes.y, axes);
         }},
        {R"("Distance/FxTarget": "T", "Distance/Factor": 0)",
         [](const CameraTimeline&) { return ViewFrom({3, 4, -20}, CameraAxes{}); }},
        {R"("Distance/FxTarget": "T", "Distance/Factor": 0.5)",
         [](const CameraTimeline&) { return ViewFrom((glm::vec3(3, 4, -20) + kDefaultEye) * 0.5f, CameraAxes{}); }},
        {R"("Distance/FxTarget": "T", "Distance/Factor": 1)", [](const CameraTimeline&) { return kDefaultView; }},
        // Looking at L's local point (1, 0, 0) (L is turned a quarter about Z: (20, 1, 0)), lifted by 2.
        {R"("LookAt/FxTarget": "L", "LookAt/OffsetLocal.x": 1, "LookAt/OffsetWorld.y": 2, "Flipz": true)",
         [](const CameraTimeline&) {
             // L's point (20, 1, 0) lifted by 2 is (20, 3, 0). The local offset goes through L's
             // turn, the world offset does not.
             const glm::vec3 z = glm::normalize(glm::vec3(20, 3, 0) - kDefaultEye);
             // The direction climbs a little, so this product is slightly shorter than 1. That
             // does no harm, since ViewFrom uses only the y and z axes and glm::lookAt normalises
             // them.
             const glm::vec3 x = glm::cross(glm::vec3(0, 1, 0), z);
             return ViewFrom(kDefaultEye, {x, glm::cross(z, x), z}, true);
         }},
        {R"("Attach/FxSource": "Nobody", "LookAt/FxTarget": "", "Distance/FxTarget": "Cam2")",
         [](const CameraTimeline&) { return kDefaultView; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.properties);
        CameraTimeline scene(std::string(kMarkers) + "," + Item("fxCamera", std::string(R"("Name": "Cam", )") + c.properties));
        fxCamera& camera = scene.Camera();
        camera.OnUpdate();
        ExpectNear(camera.view, c.view(scene));
    }
}

// Link names are looked up in the camera's own timeline only. A, T and L all exist in the outer
// one, so a search that went on outwards would find them and move the camera.
TEST(fxCamera, ALinkNamedOnlyInTheTimelineAroundItsOwnStaysOff) {
    const CameraScope scope;
    CameraTimeline scene(std::string(kMarkers) + "," + Item("fxSequence", R"("Name": "Nest")"));
    auto& nest = dynamic_cast<fxSequence&>(scene.Find("Nest"));
    std::unique_ptr<fxBase> made = MakeEffect(R"({"Class": "fxCamera", "Properties": {
        "Name": "Cam", "Attach/FxSource": "A", "Distance/FxTarget": "T", "LookAt/FxTarget": "L"}})");
    // A plain pointer is kept because ownership goes to the nested timeline below; the effect
    // stays alive as long as the scene does.
    auto* camera = dynamic_cast<fxCamera*>(made.get());
    ASSERT_NE(camera, nullptr);
    nest.nested.AddEffect(std::move(made));
    // CameraTimeline holds its run mode only while it is being constructed, so it is set again for
    // this late SetState.
    const ScopedRunMode production(3);
    camera->SetState(3);
    EXPECT_EQ(camera->attached.Get(), nullptr);
    EXPECT_EQ(camera->distance.Get(), nullptr);
    EXPECT_EQ(camera->lookAt.Get(), nullptr);
    camera->OnUpdate();
    ExpectNear(camera->view, kDefaultView);
}

TEST(fxCamera, ALinkFallsBackToNoneWhenItsTargetIsDestroyed) {
    const CameraScope scope;
    CameraTimeline scene(std::string(kMarkers) + "," + Item("fxCamera", R"("Name": "Cam", "Distance/FxTarget": "T",
        "Distance/Factor": 0)"));
    fxCamera& camera = scene.Camera();
    // The link has to be resolved first, or the null expected later would prove nothing.
    ASSERT_EQ(camera.distance.Get(), &scene.Find("T"));
    std::vector<SequenceItem>& items = scene.sequence->tracks[0]->items;
    // The items keep the order of the text, A, T, L and then the camera, so index 1 is "T".
    // Erasing moves the later items down, but camera refers to the effect and not to its item, so
    // it stays valid.
    items.erase(items.begin() + 1); // "T" goes
    EXPECT_EQ(camera.distance.Get(), nullptr);
    camera.OnUpdate();
    // With factor 0 a link still in force would put the eye at T's (3, 4, -20); the default view
    // shows that no pull is left.
    ExpectNear(camera.view, kDefaultView);
}

TEST(fxCamera, LockedModesKeepThePreviousPoseOverKeysStartingAtMinusHundred) {
    const CameraScope scope;
    // The loaded pose, x at 5 and a half turn about Y, differs from the default in both parts, so
    // the lock has to override position and rotation alike.
    CameraTimeline scene(Item("fxCamera", R"("Name": "Cam", "ControlMode": 3, "CamPosition.x": 5,
        "CamQuaternion.y": 1, "CamQuaternion.w": 0)"));
    fxCamera& camera = scene.Camera();
    camera.CamPosition.x = 7.0f;
    // The key takes the field's present value, so 7 has to be written first. A negative result
    // would mean that no key was added.
    ASSERT_GE(camera.AddKeyAtCurrentTime("CamPosition.x", CameraKeyTime::Now()), 0);
    // The second frame shows that the pose kept from the first is still the default one and has
    // not taken in the key's value.
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        // The drivers have to run before the update: they write 7 into CamPosition.x, and the
        // locked mode then overwrites it in the same frame.
        camera.ApplyDrivers(); // the key holds 7
        camera.OnUpdate();
        ExpectNear(camera.view, kDefaultView);
        EXPECT_EQ(camera.CamPosition, kDefaultEye);
    }
    camera.ControlMode = CameraControlMode_None;
    // The locked frames left the default position in CamPosition, so the drivers have to write the
    // key's 7 again before it can show.
    camera.ApplyDrivers();
    camera.OnUpdate();
    EXPECT_NEAR(camera.cameraTransform.matrix[3][0], 7.0f, 1e-4f) << "unlocked, the keys move it";
}

// Both cameras get the same four offsets and differ only in the modulo, whose number completes the
// unfinished property text. The second camera shows that the offsets do move the view when they
// are not cancelled.
TEST(fxCamera, AnOffsetModuloOfZeroCancelsTheFourOffsets) {
    const CameraScope scope;
    const std::string offsets = R"("Name": "Cam", "Offset/WorldPos.x": 3, "Offset/LocalPos.z": 2,
        "Offset/WorldRot.y": 30, "Offset/LocalRot.x": 45, "Offset/Modulo": )";
    CameraTimeline cancelled(Item("fxCamera", offsets + "0"));
    cancelled.Camera().OnUpdate();
    ExpectNear(cancelled.Camera().view, kDefaultView);
    CameraTimeline applied(Item("fxCamera", offsets + "1"));
    applied.Camera().OnUpdate();
    // Eye (3, 0, -98); the world turned 45 degrees about an axis along X through
    // the origin, then 30 degrees about the eye's own Y.
    const glm::mat4 moved = ViewFrom({3.0f, 0.0f, -98.0f}, CameraAxes{});
    // The order matters, since these rotations do not commute. WorldRot stands left of the view
    // and turns in the eye's space; LocalRot stands right of it and turns the world before the
    // view is applied.
    const glm::mat4 turned = glm::rotate(glm::mat4(1.0f), glm::radians(30.0f), glm::vec3(0, 1, 0)) * moved *
                             glm::rotate(glm::mat4(1.0f), glm::radians(45.0f), glm::vec3(1, 0, 0));
    ExpectNear(applied.Camera().view, turned);
}

TEST(fxCamera, LocalUpdateComputesNothingInsideANestedTimeline) {
    const CameraScope scope;
    CameraTimeline scene(Item("fxSequence", R"("Name": "Nest")") + "," +
                         Item("fxCamera", R"("Name": "Cam", "LocalUpdate": true, "CamPosition.x": 4)"));
    // Updated first, so that "Default" holds an x of 4 that the nested camera could overwrite.
    scene.Camera().OnUpdate();
    EXPECT_NEAR(RenderBuffer::Default.camera.position.x, 4.0f, 1e-4f) << "the root timeline's camera works";

    auto& nest = dynamic_cast<fxSequence&>(scene.Find("Nest"));
    std::unique_ptr<fxBase> made = MakeEffect(
        R"({"Class": "fxCamera", "Properties": {"LocalUpdate": true, "CamPosition.x": -9}})");
    auto* nested = dynamic_cast<fxCamera*>(made.get());
    nest.nested.AddEffect(std::move(made));
    const ScopedRunMode production(3);
    nested->SetState(3);
    nested->OnUpdate();
    // The view is still the identity it was constructed with; a computed one would carry a
    // translation.
    EXPECT_EQ(nested->view, glm::mat4(1.0f));
    // Had the nested camera reached "Default", its -9 would stand here.
    EXPECT_NEAR(RenderBuffer::Default.camera.position.x, 4.0f, 1e-4f);
}

// Fields of view and far planes the projection cannot use are taken within
// 1..90 degrees and 10..1000 (NaN as the defaults); the stored values stay.
TEST(fxCamera, TheProjectionUsesTheFieldOfViewAndFarPlaneWithinTheirRanges) {
    const CameraScope scope;
    struct Case {
        float fov, far;
        // What the projection has to be built from. A fov of 120 is used as 90 and one of -30 as
        // 1, while a NaN becomes 60 and not a limit.
        float usedFov, usedFar;
    };
    const Case cases[] = {{0.0f, 1000.0f, 1.0f, 1000.0f},   {-30.0f, 1000.0f, 1.0f, 1000.0f},
                          {kNaN, 1000.0f, 60.0f, 1000.0f},  {120.0f, 1000.0f, 90.0f, 1000.0f},
                          {45.0f, 0.001f, 45.0f, 10.0f},    {45.0f, -1.0f, 45.0f, 10.0f},
                          {45.0f, 5000.0f, 45.0f, 1000.0f}, {45.0f, kNaN, 45.0f, 1000.0f},
                          {90.0f, 10.0f, 90.0f, 10.0f}};
    CameraTimeline scene(Item("fxCamera", R"("Name": "Cam")"));
    fxCamera& camera = scene.Camera();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fov << " degrees, far " << c.far);
        camera.CamFov = c.fov;
        camera.CamFar = c.far;
        camera.UpdateProjection(256, 128);
        ExpectNear(camera.projection,
                         glm::perspectiveFov(glm::radians(c.usedFov), 256.0f, 128.0f, 0.001f, c.usedFar), 1e-5f);
        // The render buffer gets the limited angle in radians, not the stored field: a stored 120
        // degrees arrives as about 1.571.
        camera.ApplyToRenderBuffer();
        EXPECT_NEAR(RenderBuffer::Default.camera.fieldOfView, glm::radians(c.usedFov), 1e-6f);
        // NaN is never equal to itself, so that case needs its own test that the field was left
        // alone.
        EXPECT_TRUE(std::isnan(c.fov) ? std::isnan(camera.CamFov) : camera.CamFov == c.fov);
    }
    const glm::mat4 previous = camera.projection;
    // The last case left 90 degrees behind. Changing the angle makes sure that a projection
    // computed again for one of these sizes would differ from the previous one.
    camera.CamFov = 30.0f;
    for (const glm::ivec2 size : {glm::ivec2(0, 0), glm::ivec2(0, 128), glm::ivec2(256, -1)}) {
        camera.UpdateProjection(size.x, size.y);
        EXPECT_EQ(camera.projection, previous) << "a buffer without pixels keeps the previous projection";
    }
}

// A direction of no length keeps the axes the step started with; a pose
// quaternion of no finite length is no rotation. No case gives NaN.
TEST(fxCamera, DirectionsWithoutLengthKeepTheAxesAndTheViewStaysFinite) {
    const CameraScope scope;
    struct Case {
        const char* properties;
        glm::vec4 quaternion;
        glm::mat4 view;
    };
    // The quaternion of no rotation, for the cases that test a link.
    const glm::vec4 none(0, 0, 0, 1);
    // Each marker takes the length out of something: AtEye leaves no direction to look in, Above
    // lies straight along the up vector so that their cross product is zero, and the scale of Flat
    // shrinks the attached axes to nothing.
    const char* const markers = R"({"FrameStart": 0, "FrameEnd": 600, "FX": {"Class": "fxMarker", "Properties": {
        "Name": "AtEye", "Transform.Pos.z": -100}}},
        {"FrameStart": 0, "FrameEnd": 600, "FX": {"Class": "fxMarker", "Properties": {
        "Name": "Above", "Transform.Pos.y": 50, "Transform.Pos.z": -100}}},
        {"FrameStart": 0, "FrameEnd": 600, "FX": {"Class": "fxMarker", "Properties": {
        "Name": "Flat", "Transform.Pos.x": 6, "Transform.Scale.x": 0, "Transform.Scale.y": 0, "Transform.Scale.z": 0}}})";
    // Flat's zero scale also collapses the camera's own -100 along Z, so the eye sits at (6, 0, 0)
    // with unturned axes. The last quaternion has length 2 and is usable once normalised: a half
    // turn about Y, which negates x and z.
    const Case cases[] = {
        {R"("LookAt/FxTarget": "AtEye")", none, kDefaultView},
        {R"("LookAt/FxTarget": "Above", "Flipz": true)", none, ViewFrom(kDefaultEye, CameraAxes{}, true)},
        {R"("Attach/FxSource": "Flat")", none, ViewFrom({6, 0, 0}, CameraAxes{})},
        {"", glm::vec4(kNaN, 0, 0, 1), kDefaultView},
        {"", glm::vec4(kInf, 0, 0, 1), kDefaultView},
        {"", glm::vec4(0, 0, 0, 0), kDefaultView},
        {"", glm::vec4(0, 2, 0, 0), ViewFrom(kDefaultEye, {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.properties << " " << c.quaternion.x);
        CameraTimeline scene(std::string(markers) + "," + Item("fxCamera", std::string(R"("Name": "Cam")") +
                                                                           (*c.properties ? ", " : "") + c.properties));
        fxCamera& camera = scene.Camera();
        // Set on the field and not in the text, because JSON has no way to write NaN or infinity.
        camera.CamQuaternion = c.quaternion;
        camera.OnUpdate();
        // Asked separately, so that a NaN is reported as such and not only as a difference from
        // the expected view.
        EXPECT_TRUE(IsFinite(camera.view));
        ExpectNear(camera.view, c.view);
    }
}
