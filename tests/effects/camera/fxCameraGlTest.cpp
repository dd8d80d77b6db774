// The camera in played timelines: a one-pixel dot drawn at a world point
// through the render buffer's MVP lands where glm::project puts it with the
// matrices each case expects; and the monitor's nested buffer sees through
// the main camera.
#include "nimbar/effects/camera/fxCamera.h"

#include "effects/buffers/BufferEffectTestSupport.h"
#include "effects/camera/CameraTestSupport.h"
#include "nimbar/effects/buffers/fxBufferDisplay.h"
#include "nimbar/effects/camera/fxCameraReference.h"
#include "nimbar/render/shader/shShader3D.h"
#include "nimbar/sequence/fxSequence.h"
#include "support/ParseOrFail.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace buffer_test;
using camera_test::CameraTimeline;
using camera_test::ViewFrom;

namespace {

// White points through the current render buffer's MVP.
class DotProgram : public shShader3D {
public:
    // Only the fragment stage is replaced, and only while it has no source yet, so a repeated Init
    // does not set it twice. The source goes in before the base Init runs, and the vertex stage is
    // left to shShader3D.
    void Init() override {
        if (!GetStage(SHADER_ID_Fragment).source)
            SetStageSource(SHADER_ID_Fragment, "SHADER_HEADER\nout vec4 FragColor;\nvoid main() { FragColor = vec4(1.0); }\n",
                           "dot_frag");
        shShader3D::Init();
    }
};

// Draws one dot at `world` into "Default" and returns the pixel it lit (its
// centre, GL window coordinates); none when no pixel or more than one lit.
std::optional<glm::vec2> DrawDot(const glm::vec3& world) {
    RenderBuffer& buffer = RenderBuffer::Default;
    const int width = buffer.GetWidth(), height = buffer.GetHeight();
    glBindFramebuffer(GL_FRAMEBUFFER, buffer.framebuffer.GetFramebufferId());
    glViewport(0, 0, width, height);
    // Black everywhere, so that a red value of 128 or more in the read-back can only come from the
    // dot.
    Fill(glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    GLuint vertexArray = 0, vertexBuffer = 0;
    glCreateVertexArrays(1, &vertexArray);
    glCreateBuffers(1, &vertexBuffer);
    glNamedBufferData(vertexBuffer, sizeof(world), &world, GL_STATIC_DRAW);
    // One vertex of three packed floats: 12 bytes of data, read with a stride of 12.
    glVertexArrayVertexBuffer(vertexArray, 0, vertexBuffer, 0, sizeof(world));
    glVertexArrayAttribFormat(vertexArray, 0, 3, GL_FLOAT, GL_FALSE, 0);
    glVertexArrayAttribBinding(vertexArray, 0, 0);
    glEnableVertexArrayAttrib(vertexArray, 0);
    DotProgram program;
    program.Begin(); // the MVP of the current buffer
    // Without the depth test, nothing already in the depth buffer can hide the dot. Clipping still
    // applies, which is what makes a point behind the camera vanish.
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(vertexArray);
    glDrawArrays(GL_POINTS, 0, 1);
    glBindVertexArray(0);
    program.End();
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteBuffers(1, &vertexBuffer);
    program.Release();

    // At four bytes per pixel a row needs no padding under GL's default pack alignment; 64 by 64
    // pixels take 16384 bytes.
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height * 4));
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    std::optional<glm::vec2> lit;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (pixels[static_cast<size_t>((y * width + x) * 4)] < 128) continue;
            if (lit) return std::nullopt;
            // glReadPixels delivers the bottom row first and glm::project counts up from the
            // bottom too, so y needs no mirroring. The half gives the centre: column 43 becomes
            // 43.5.
            lit = glm::vec2(x + 0.5f, y + 0.5f);
        }
    return lit;
}

// The angle is vertical, as glm::perspectiveFov takes it: 256 by 128 at 60 degrees shows the same
// height as a square buffer and twice the width. Near 0.001 and far 1000 have to match the
// camera's defaults, or every expectation shifts with them.
glm::mat4 Perspective(float fovDegrees, int width, int height) {
    return glm::perspectiveFov(glm::radians(fovDegrees), static_cast<float>(width), static_cast<float>(height), 0.001f,
                               1000.0f);
}

// Only y and w are non-zero, the sine and cosine of half the angle: about 0.259 and 0.966 for 30
// degrees. The cases therefore write just those two parts of CamQuaternion and leave x and z at 0.
glm::quat Yaw(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)); }

// The columns of a rotation matrix are the turned unit axes. After a quarter turn about Y, x is
// (0, 0, -1) and z is (1, 0, 0).
CameraAxes AxesOf(const glm::quat& q) {
    const glm::mat3 r = glm::mat3_cast(q);
    return {r[0], r[1], r[2]};
}

glm::mat4 Rotation(float degrees, const glm::vec3& axis) {
    return glm::rotate(glm::mat4(1.0f), glm::radians(degrees), axis);
}

// Has to equal the default CamPosition, since cases that give no position are expected to look
// from here.
const glm::vec3 kEye{0.0f, 0.0f, -100.0f};

// Both markers span frames 0 to 600, so they are present at time 0, which each case plays. Parts
// left out stay 0, which puts T at (20, 0, -140).
const char* const kMarkers = R"({"FrameStart": 0, "FrameEnd": 600, "FX": {"Class": "fxMarker", "Properties": {
        "Name": "M", "Transform.Pos.x": 4, "Transform.Pos.y": -3, "Transform.Pos.z": -160}}},
    {"FrameStart": 0, "FrameEnd": 600, "FX": {"Class": "fxMarker", "Properties": {
        "Name": "T", "Transform.Pos.x": 20, "Transform.Pos.z": -140}}})";

glm::vec3 MarkerOrigin(const CameraTimeline& scene, const char* name) {
    return scene.Marker(name).place.position;
}

class fxCameraGl : public BufferEffectGl {
protected:
    // Destroyed after the test's TearDown but before the BufferEffectGl part, so the camera state
    // is put back while the base object still exists.
    camera_test::CameraScope scope;
};

} // namespace

// Each case plays one frame with a camera built from its properties, draws a dot through the MVP
// that results, and compares the lit pixel with glm::project. The expected matrices are built here
// from glm alone, so an error in the camera cannot cancel itself out.
TEST_F(fxCameraGl, DotsLandWhereTheExpectedMatricesProjectThem) {
    struct Case {
        const char* what;
        std::string properties;
        glm::vec3 world;
        // The view and projection the case expects; none: the dot is not seen.
        std::function<std::optional<glm::mat4>(const CameraTimeline&)> view;
        glm::mat4 projection = Perspective(60.0f, 64, 64);
        // A vanishing point of 0.5 is half of the -1..1 clip range, hence a quarter of the size:
        // 0.5 * 64 / 2 = 16 pixels. Positive x moves dots right, positive y moves them down.
        glm::vec2 shift{0.0f}; // pixels beyond where the view and projection put the dot
        glm::ivec2 size{64, 64};
        std::function<void(CameraTimeline&)> before = [](CameraTimeline&) {};
    };
    // The view is captured by value, because the returned function is called long after the
    // argument is gone.
    const auto fixed = [](const glm::mat4& view) {
        return [view](const CameraTimeline&) { return std::optional<glm::mat4>(view); };
    };
    const glm::quat yaw30 = Yaw(30.0f), yaw90 = Yaw(90.0f);
    const glm::mat4 defaultView = ViewFrom(kEye, CameraAxes{});
    // The rotation offsets stand on opposite sides of the view. The local one multiplies from the
    // right and turns the world about its origin before the view; the world one multiplies from
    // the left and turns what the eye sees about the eye.
    const Case cases[] = {
        {"default pose", "", {12, -5, -160}, fixed(defaultView)},
        {"moved and yawed",
         R"("CamPosition.x": 10, "CamPosition.y": 5, "CamPosition.z": 20, "CamQuaternion.y": )" +
             std::to_string(yaw30.y) + R"(, "CamQuaternion.w": )" + std::to_string(yaw30.w),
         {-10, 2, -10}, fixed(ViewFrom({10, 5, 20}, AxesOf(yaw30)))},
        {"thirty degrees high", R"("CamFov": 30)", {6, -4, -150}, fixed(defaultView), Perspective(30.0f, 64, 64)},
        {"a dot behind the camera, seen when flipped", R"("Flipz": true)", {3, 4, -60},
         fixed(ViewFrom(kEye, CameraAxes{}, true))},
        {"a dot behind the camera, unseen", "", {3, 4, -60}, [](const CameraTimeline&) { return std::nullopt; }},
        // The vanishing point moves dots at every depth by a quarter of the width (or height).
        {"vanishing point right, near", R"("VanishingPt.x": 0.5)", {-5, 5, -130}, fixed(defaultView),
         Perspective(60.0f, 64, 64), {16, 0}},
        {"vanishing point right, far", R"("VanishingPt.x": 0.5)", {-50, 30, -400}, fixed(defaultView),
         Perspective(60.0f, 64, 64), {16, 0}},
        {"vanishing point up", R"("VanishingPt.y": 0.5)", {5, 10, -150}, fixed(defaultView), Perspective(60.0f, 64, 64),
         {0, -16}},
        {"world position offset", R"("Offset/WorldPos.x": 5, "Offset/WorldPos.y": -2)", {0, 0, -150},
         fixed(ViewFrom({5, -2, -100}, CameraAxes{}))},
        {"local position offset after a quarter turn",
         R"("Offset/LocalPos.x": 6, "CamQuaternion.y": )" + std::to_string(yaw90.y) + R"(, "CamQuaternion.w": )" +
             std::to_string(yaw90.w),
         {-40, 3, -95}, fixed(ViewFrom(kEye + 6.0f * AxesOf(yaw90).x, AxesOf(yaw90)))},
        {"local rotation offset", R"("Offset/LocalRot.y": 10)", {8, 2, -170},
         fixed(defaultView * Rotation(10.0f, {0, 1, 0}))},
        {"world rotation offset", R"("Offset/WorldRot.x": 12)", {8, 2, -170},
         fixed(Rotation(12.0f, {1, 0, 0}) * defaultView)},
        {"a wide buffer", "", {30, -12, -180}, fixed(defaultView), Perspective(60.0f, 256, 128), {}, {256, 128}},
        // Attached 30 units behind M: M's origin stays in the middle wherever M goes.
        {"attached, target in place", R"("Attach/FxSource": "M", "CamPosition.z": 30)", {4, -3, -160},
         [](const CameraTimeline& s) {
             // M is neither turned nor scaled, so its space differs from the world by its origin
             // only: the eye is at (4, -3, -130).
             const glm::vec3 m = MarkerOrigin(s, "M");
             return std::optional<glm::mat4>(ViewFrom(m + glm::vec3(0, 0, 30), CameraAxes{}));
         }},
        {"attached, target moved", R"("Attach/FxSource": "M", "CamPosition.z": 30)", {-21, 9, -77},
         [](const CameraTimeline& s) {
             // Reads the position after the move, so the eye is expected at (-21, 9, -47).
             const glm::vec3 m = MarkerOrigin(s, "M");
             return std::optional<glm::mat4>(ViewFrom(m + glm::vec3(0, 0, 30), CameraAxes{}));
         },
         Perspective(60.0f, 64, 64), {}, {64, 64},
         [](CameraTimeline& s) { s.Marker("M").place.position = glm::vec3(-21, 9, -77); }},
        {"pulled halfway to T", R"("Distance/FxTarget": "T", "Distance/Factor": 0.5)", {15, 1, -170},
         fixed(ViewFrom((kEye + glm::vec3(20, 0, -140)) * 0.5f, CameraAxes{}))},
        // Look-at points Z at the target: flipped the camera faces it, unflipped it turns its back.
        {"looking at T, flipped", R"("LookAt/FxTarget": "T", "Flipz": true)", {20, 0, -140},
         [](const CameraTimeline&) {
             // The direction is (20, 0, -40) scaled to length 1, about (0.447, 0, -0.894). It is
             // level, so its cross product with the up vector already has length 1.
             const glm::vec3 z = glm::normalize(glm::vec3(20, 0, -140) - kEye);
             const glm::vec3 x = glm::cross(glm::vec3(0, 1, 0), z);
             return std::optional<glm::mat4>(ViewFrom(kEye, {x, glm::cross(z, x), z}, true));
         }},
        {"looking at T, not flipped", R"("LookAt/FxTarget": "T")", {20, 0, -140},
         [](const CameraTimeline&) { return std::nullopt; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RenderBuffer::CreateDefault(c.size.x, c.size.y);
        CameraTimeline scene(std::string(kMarkers) + "," +
                             Item("fxCamera", std::string(R"("Name": "Cam")") + (c.properties.empty() ? "" : ", ") +
                                                  c.properties));
        // Runs after parsing and before the frame, so the camera has to pick up the marker's new
        // place while playing.
        c.before(scene);
        PlayFrame(*scene.sequence, 0.0f);
        const std::optional<glm::vec2> lit = DrawDot(c.world);
        EndFrame();
        const std::optional<glm::mat4> view = c.view(scene);
        if (!view) {
            // The message reads lit only when the expectation fails, and then it holds a value.
            EXPECT_FALSE(lit.has_value()) << lit->x << ", " << lit->y;
            continue;
        }
        // For the default pose the dot is 60 units ahead: x is 12 * 1.732 / 60 = 0.346 in clip
        // range, which is (0.346 + 1) * 32 = 43.1 pixels.
        const glm::vec3 want = glm::project(c.world, *view, c.projection, glm::vec4(0, 0, c.size.x, c.size.y));
        // An assertion, since the lines below read lit.
        ASSERT_TRUE(lit.has_value()) << "expected near " << want.x + c.shift.x << ", " << want.y + c.shift.y;
        EXPECT_NEAR(lit->x, want.x + c.shift.x, 1.0f);
        EXPECT_NEAR(lit->y, want.y + c.shift.y, 1.0f);
    }
}

// The monitor: a buffer of its own that a nested timeline draws into, its
// camera a reference to the main camera. Both buffers are 16:9, so the main
// camera's projection fits the monitor too.
TEST_F(fxCameraGl, ACameraReferenceGivesANestedBufferTheMainCamera) {
    RenderBuffer::CreateDefault(128, 72);
    struct Case {
        const char* what;
        const char* nestedCamera; // properties of a camera after the reference, or none
        bool mainCamera;          // the monitor sees through the main camera
    };
    const Case cases[] = {{"reference alone", nullptr, true},
                          {"and a camera updated only outside nested timelines", R"("LocalUpdate": true)", true},
                          {"and a camera of its own", R"("CamFov": 20)", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Position 7 and 50 degrees differ from the defaults, so a monitor left with a default
        // camera would not match.
        CameraTimeline scene(Item("fxCamera", R"("Name": "Main Camera", "CamPosition.x": 7, "CamFov": 50)") + "," +
                             Item("fxBufferDisplay", R"("Name": "Monitor", "SizePixel.x": 64, "SizePixel.y": 36,
                                  "KeepRatio": false)") +
                             "," + Item("fxSequence", R"("Name": "Nest")") + "," +
                             Item("fxBufferDefault", R"("Mode": 1)"));
        auto& nest = dynamic_cast<fxSequence&>(scene.Find("Nest"));
        // The reference comes first, so a camera behind it can replace what it set.
        std::string nested = Item("fxCameraReference", R"("FxCamera": "Main Camera")");
        if (c.nestedCamera) nested += "," + Item("fxCamera", c.nestedCamera);
        nest.nested.Parse(ParseOrFail(Timeline(nested)), true, false);
        // The nested effects were parsed after the scene had raised its own to state 3, so they
        // need the same step here.
        nest.nested.SetAllEffectStates(3);
        PlayFrame(*scene.sequence, 0.0f);
        EndFrame();
        const fxCamera& main = scene.Camera("Main Camera");
        const RenderCamera& monitor =
            dynamic_cast<fxBufferDisplay&>(scene.Find("Monitor")).GetRenderBuffer()->camera;
        // Compared exactly: the monitor has to hold the very matrices of the main camera. One
        // differing matrix is enough for the last case.
        EXPECT_EQ(monitor.projection == main.projection && monitor.view == main.view, c.mainCamera);
        EXPECT_EQ(RenderBuffer::Default.camera.view, main.view) << "Default keeps the main camera";
    }
}
