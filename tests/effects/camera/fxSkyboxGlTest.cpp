// The skybox drawn behind a played camera into a 128 x 128 "Default": which
// face the camera sees, tone-mapped; translation ignored; only where no depth
// was written; its blending; and skies it cannot draw.
#include "nimbar/effects/camera/fxSkybox.h"

#include "effects/buffers/BufferEffectTestSupport.h"
#include "effects/camera/CameraTestSupport.h"
#include "nimbar/render/texture/TextureImage.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace buffer_test;
using camera_test::CameraTimeline;

namespace {

const glm::quat kAhead(1.0f, 0.0f, 0.0f, 0.0f);

glm::quat Turn(float degrees, const glm::vec3& axis) { return glm::angleAxis(glm::radians(degrees), axis); }

// A camera at `position` turned by `pose`, then `before` (items, may be
// empty), then the sky with these properties.
std::string SkyTimeline(const std::string& sky, const glm::quat& pose = kAhead,
                        const glm::vec3& position = {0.0f, 0.0f, -100.0f}, const std::string& before = "") {
    char camera[320];
    std::snprintf(camera, sizeof(camera),
                  R"("Name": "Cam", "CamPosition.x": %g, "CamPosition.y": %g, "CamPosition.z": %g,
                     "CamQuaternion.x": %.9g, "CamQuaternion.y": %.9g, "CamQuaternion.z": %.9g, "CamQuaternion.w": %.9g)",
                  position.x, position.y, position.z, pose.x, pose.y, pose.z, pose.w);
    return Item("fxCamera", camera) + "," + (before.empty() ? "" : before + ",") +
           Item("fxSkybox", R"("Name": "Sky", )" + sky);
}

// An 8-bit channel of the sky's colour c (0..1 or above): tone-mapped, then gamma.
int Shown(float c) { return static_cast<int>(std::lround(std::pow(c / (c + 1.0f), 1.0f / 2.2f) * 255.0f)); }

std::array<uint8_t, 4> Centre() { return ReadPixel(DefaultId(), kSceneSide / 2, kSceneSide / 2); }

std::vector<uint8_t> WholePicture() {
    std::vector<uint8_t> pixels(kSceneSide * kSceneSide * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, DefaultId());
    glReadPixels(0, 0, kSceneSide, kSceneSide, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return pixels;
}

class fxSkyboxGl : public BufferEffectGl {
protected:
    void SetUp() override {
        BufferEffectGl::SetUp();
        RenderBuffer::CreateDefault(kSceneSide, kSceneSide);
    }
    void TearDown() override {
        TextureImage::FreeAll();
        BufferEffectGl::TearDown();
    }
    // One frame of the timeline.
    void Play(const std::string& timeline) {
        CameraTimeline scene(timeline);
        PlayFrame(*scene.sequence, 0.0f);
        EndFrame();
    }
    camera_test::CameraScope scope;
};

const char* const kFaces = R"("Skybox.TexFile": "img/skyB-FACE.png")";

} // namespace

// Faces R, L, U, D, F, B are +X, -X, +Y, -Y, +Z, -Z: red, green, blue,
// yellow, cyan, magenta. The camera looks along its -Z.
TEST_F(fxSkyboxGl, TheCameraSeesTheFaceItTurnsToToneMapped) {
    struct Case {
        const char* what;
        glm::quat pose;
        int r, g, b;
    };
    const int full = Shown(1.0f);
    EXPECT_EQ(full, 186);
    const Case cases[] = {{"ahead: B", kAhead, full, 0, full},
                          {"a quarter turn left: L", Turn(90, {0, 1, 0}), 0, full, 0},
                          {"a quarter turn right: R", Turn(-90, {0, 1, 0}), full, 0, 0},
                          {"up: U", Turn(90, {1, 0, 0}), 0, 0, full},
                          {"down: D", Turn(-90, {1, 0, 0}), full, full, 0},
                          {"behind: F", Turn(180, {0, 1, 0}), 0, full, full}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CameraTimeline scene(SkyTimeline(kFaces, c.pose));
        PlayFrame(*scene.sequence, 0.0f);
        EXPECT_PIXEL_NEAR(Centre(), c.r, c.g, c.b, 255);
        EndFrame();
    }
}

TEST_F(fxSkyboxGl, MovingTheCameraChangesNoPixelOfTheSky) {
    // Turned towards a corner, so that three faces meet in the picture.
    const glm::quat corner = Turn(45, {0, 1, 0}) * Turn(30, {1, 0, 0});
    std::vector<uint8_t> pictures[2];
    const glm::vec3 positions[2] = {{0.0f, 0.0f, -100.0f}, {37.0f, -12.0f, 250.0f}};
    for (int i = 0; i < 2; ++i) {
        CameraTimeline scene(SkyTimeline(kFaces, corner, positions[i]));
        PlayFrame(*scene.sequence, 0.0f);
        pictures[i] = WholePicture();
        EndFrame();
    }
    EXPECT_TRUE(pictures[0] == pictures[1]);
    EXPECT_NE(std::count(pictures[0].begin(), pictures[0].end(), 186), 0) << "the sky is there";
}

TEST_F(fxSkyboxGl, TheSkyFillsOnlyWhereNoDepthWasWritten) {
    CameraTimeline scene(SkyTimeline(kFaces));
    RenderBuffer::BeginFrame(0.0f, false);
    // The scene drawn before: green at depth 0.5 over the left half.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, kSceneSide / 2, kSceneSide);
    Fill(glm::vec4(0.0f, 1.0f, 0.0f, 1.0f), 0.5f);
    glDisable(GL_SCISSOR_TEST);
    scene.sequence->Update(0.0f);
    EXPECT_PIXEL_NEAR(ReadPixel(DefaultId(), 20, 64), 0, 255, 0, 255);
    EXPECT_PIXEL_NEAR(ReadPixel(DefaultId(), 100, 64), 186, 0, 186, 255);
    EXPECT_EQ(GlInteger(GL_DEPTH_FUNC), GL_LEQUAL) << "left behind";
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(GlInteger(GL_CURRENT_PROGRAM), 0);
    EXPECT_EQ(GlInteger(GL_VERTEX_ARRAY_BINDING), 0);
    EndFrame();
}

// Over a grey (0.5) picture: the sky's colour is blended by "ColorBlend"
// with k = fade x "Intensity" on both colours.
TEST_F(fxSkyboxGl, BlendModesAndAZeroScaleOverAKnownGrey) {
    struct Case {
        const char* properties;
        int r, g, b;
    };
    const int grey = 128;
    const Case cases[] = {{R"("Intensity": 0)", grey, grey, grey},
                          {R"("FadeIn": 60)", grey, grey, grey},
                          {R"("ColorBlend": 5)", 0, grey, 0},
                          {R"("ColorBlend": 3)", 186, grey, 186},
                          {R"("ColorBlend": 2, "ColorMul.r": 0.25, "ColorMul.b": 0.25)", grey + 47, grey, grey + 47},
                          {R"("ColorBlend": 12)", 186, 0, 186}}; // outside the table: copied
    for (const Case& c : cases) {
        SCOPED_TRACE(c.properties);
        CameraTimeline scene(SkyTimeline(std::string(kFaces) + ", " + c.properties, kAhead, {0.0f, 0.0f, -100.0f},
                                         Item("fxFill", R"("Color.r": 0.5, "Color.g": 0.5, "Color.b": 0.5)")));
        PlayFrame(*scene.sequence, 0.0f);
        EXPECT_PIXEL_NEAR(Centre(), c.r, c.g, c.b, 255);
        EndFrame();
    }
}

// The picture loads at the start, at the first draw when it is named later,
// or at a restart inside a frame (the "ReInit" button, properties loaded onto
// the started effect): the frame goes on into its own target whichever it is.
enum class Loaded { AtTheStart, AtTheFirstDraw, AtARestart };
const char* const kLoadedNames[] = {"at the start", "at the first draw", "at a restart"};

TEST_F(fxSkyboxGl, ACanvasAndAnEnvironmentPictureAreSkiesToo) {
    struct Case {
        const char* file;
        glm::quat pose;
        glm::vec3 colour; // of the sky there, before the tone map
        Loaded loaded = Loaded::AtTheStart;
    };
    const Case cases[] = {
        // sky1-CANVAS.png: -Z is the cell in column 3 of the middle row, +Y column 1 of the top row.
        {"img/sky1-CANVAS.png", kAhead, glm::vec3(220, 230, 240) / 255.0f},
        {"img/sky1-CANVAS.png", Turn(90, {1, 0, 0}), glm::vec3(40, 50, 60) / 255.0f},
        // split-envmap.hdr: (4, 1, 0.5) above the horizon, (0.5, 0.25, 3) below.
        {"img/split-envmap.hdr", Turn(90, {1, 0, 0}), {4.0f, 1.0f, 0.5f}},
        {"img/split-envmap.hdr", Turn(-90, {1, 0, 0}), {0.5f, 0.25f, 3.0f}},
        {"img/split-envmap.hdr", Turn(-90, {1, 0, 0}), {0.5f, 0.25f, 3.0f}, Loaded::AtTheFirstDraw},
        {"img/split-envmap.hdr", Turn(-90, {1, 0, 0}), {0.5f, 0.25f, 3.0f}, Loaded::AtARestart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << ", loaded " << kLoadedNames[static_cast<int>(c.loaded)]);
        const std::string named = std::string(R"("Skybox.TexFile": ")") + c.file + "\"";
        CameraTimeline scene(SkyTimeline(c.loaded == Loaded::AtTheStart ? named : R"("Intensity": 1)", c.pose));
        auto& sky = dynamic_cast<fxSkybox&>(scene.Find("Sky"));
        if (c.loaded != Loaded::AtTheStart) sky.sky.params.fileName = c.file;
        if (c.loaded == Loaded::AtARestart) sky.ReInit = true;
        PlayFrame(*scene.sequence, 0.0f);
        EXPECT_PIXEL_NEAR(Centre(), Shown(c.colour.r), Shown(c.colour.g), Shown(c.colour.b), 255);
        EXPECT_EQ(GlViewport(), (std::array<GLint, 4>{0, 0, kSceneSide, kSceneSide}));
        EndFrame();
        TextureImage::FreeAll();
    }
}

// A 2D picture on the cube-map target would be an error at every draw
// (the debug callback fails the test on one): nothing is drawn, and the log
// says so once.
TEST_F(fxSkyboxGl, APictureThatIsNoCubeMapDrawsNothingAndIsLoggedOnce) {
    CameraTimeline scene(SkyTimeline(R"("Skybox.TexFile": "img/quadrants.png")"));
    for (int frame = 0; frame < 100; ++frame) {
        PlayFrame(*scene.sequence, 0.0f);
        EndFrame();
    }
    const std::string log = Log::Get().GetText();
    const std::string line = "[fxSkybox] \"img/quadrants.png\" is no cube map: the sky is not drawn\n";
    const size_t first = log.find(line);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(line, first + 1), std::string::npos) << "once";
    PlayFrame(*scene.sequence, 0.0f);
    EXPECT_PIXEL_NEAR(Centre(), 0, 0, 0, 255);
    EndFrame();
}

TEST_F(fxSkyboxGl, StartingTwiceMakesOneVertexArrayAndKillingFreesIt) {
    CameraTimeline scene(SkyTimeline(kFaces));
    auto& sky = dynamic_cast<fxSkybox&>(scene.Find("Sky"));
    const GLuint vertexArray = sky.vertexArray;
    ASSERT_NE(vertexArray, 0u);
    EXPECT_TRUE(glIsVertexArray(vertexArray));
    sky.OnStartDemo();
    EXPECT_EQ(sky.vertexArray, vertexArray);
    sky.SetState(0);
    EXPECT_EQ(sky.vertexArray, 0u);
    EXPECT_EQ(sky.vertexBuffer, 0u);
    EXPECT_FALSE(glIsVertexArray(vertexArray));
}
