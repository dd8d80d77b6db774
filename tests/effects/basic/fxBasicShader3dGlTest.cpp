// The wireframe cube of the 3D test effect drawn into a 128 x 128 "Default"
// through an orthographic camera looking at its +z face, and through a
// perspective one, where each corner's w weighs its edge distance.
#include "nimbar/effects/basic/fxBasicShader3d.h"

#include "effects/buffers/BufferEffectTestSupport.h"
#include "effects/camera/FixedCameraEffect.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace buffer_test;

namespace {

class fxBasicShader3dGl : public BufferEffectGl {
protected:
    void SetUp() override {
        BufferEffectGl::SetUp();
        fixed_camera::Register();
        // x and y -11..11 across the viewport, looking down -z: the +z face covers
        // all but the outer twentieth on each side, its edges at pixels 5.8 and 122.2.
        fixed_camera::matrix = glm::ortho(-11.0f, 11.0f, -11.0f, 11.0f, -50.0f, 50.0f);
        RenderBuffer::CreateDefault(kSceneSide, kSceneSide);
        sequence = PlayedSequence(TimelineOfTracks(Track(Item("fxFixedCamera", "")) + "," +
                                                   Track(Item("fxBasicShader3d", R"("Name": "Cube")"))));
    }
    fxBasicShader3d& Cube() { return dynamic_cast<fxBasicShader3d&>(*sequence->FindEffectByName("Cube")); }

    std::unique_ptr<Sequence> sequence;
};

// Pixels of the front face: on its left border, on its diagonal, and inside
// its lower-left triangle, about half a device unit from each of its edges.
void ExpectWhiteLinesOverBlack() {
    for (const auto& [x, y] : {std::pair{6, 64}, std::pair{64, 63}}) {
        SCOPED_TRACE(testing::Message() << "line at " << x << ", " << y);
        const auto p = At(x, y);
        EXPECT_GE(p[0], 250);
        EXPECT_GE(p[1], 250);
        EXPECT_GE(p[2], 250);
    }
    const auto inside = At(38, 38);
    EXPECT_LE(inside[0], 8);
    EXPECT_LE(inside[1], 8);
    EXPECT_LE(inside[2], 8);
}

} // namespace

TEST_F(fxBasicShader3dGl, DrawsTheFaceEdgesAndDiagonalInTheLineColourOverTheFillColour) {
    PlayFrame(*sequence, 0.0f);
    ExpectWhiteLinesOverBlack();
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST)) << "off after the cube";
    EXPECT_EQ(GlInteger(GL_CURRENT_PROGRAM), 0);
    EndFrame();
}

TEST_F(fxBasicShader3dGl, ThroughAPerspectiveCameraEachCornersDistanceIsScaledByItsW) {
    // The front face's lower-left triangle (-, +, +), (-, -, +), (+, -, +),
    // whole in view at a slant, so that its corners' w differ. Each corner
    // carries its height over the opposite edge (device units x LINE_BOLD)
    // times its w; interpolated with perspective and not divided back, a
    // pixel at screen weights b gets the edge distances b_i h_i / sum(b_j / w_j).
    const glm::mat4 mvp = glm::perspective(glm::radians(70.0f), 1.0f, 1.0f, 100.0f) *
                          glm::lookAt(glm::vec3(16.0f, 10.0f, 26.0f), glm::vec3(0.0f, 0.0f, 10.0f), glm::vec3(0, 1, 0));
    fixed_camera::matrix = mvp;
    Cube().program.lineBold.value = 0.5f; // lines a few pixels wide at w of 20 to 35
    PlayFrame(*sequence, 0.0f);
    std::vector<uint8_t> rgba(static_cast<size_t>(kSceneSide * kSceneSide * 4));
    glGetTextureImage(RenderBuffer::Default.framebuffer.GetColorTexture(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                      static_cast<GLsizei>(rgba.size()), rgba.data());
    EndFrame();

    const float bold = Cube().program.lineBold.value;
    glm::vec2 p[3];
    float w[3], h[3];
    const glm::vec3 corners[3] = {{-10, 10, 10}, {-10, -10, 10}, {10, -10, 10}};
    for (int i = 0; i < 3; ++i) {
        const glm::vec4 clip = mvp * glm::vec4(corners[i], 1.0f);
        p[i] = glm::vec2(clip) / clip.w;
        w[i] = clip.w;
    }
    for (int i = 0; i < 3; ++i) {
        const glm::vec2 a = bold * (p[(i + 1) % 3] - p[i]), b = bold * (p[(i + 2) % 3] - p[i]);
        h[i] = std::abs(a.x * b.y - a.y * b.x) / glm::length(a - b);
    }
    ASSERT_GT(std::max({w[0], w[1], w[2]}) / std::min({w[0], w[1], w[2]}), 1.5f) << "a slant";
    const float area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[1].y - p[0].y) * (p[2].x - p[0].x);
    int checked[3] = {}, wrong = 0; // by the edge nearest
    for (int y = 0; y < kSceneSide; ++y)
        for (int x = 0; x < kSceneSide; ++x) {
            const glm::vec2 q((x + 0.5f) / kSceneSide * 2.0f - 1.0f, (y + 0.5f) / kSceneSide * 2.0f - 1.0f);
            float weight[3];
            for (int i = 0; i < 3; ++i) {
                const glm::vec2 u = p[(i + 1) % 3] - q, v = p[(i + 2) % 3] - q;
                weight[i] = (u.x * v.y - u.y * v.x) / area;
            }
            if (std::min({weight[0], weight[1], weight[2]}) < 0.02f) continue; // near or beyond an edge
            const float perspective = weight[0] / w[0] + weight[1] / w[1] + weight[2] / w[2];
            int nearest = 0;
            float d[3];
            for (int i = 0; i < 3; ++i) {
                d[i] = weight[i] * h[i] / perspective;
                if (d[i] < d[nearest]) nearest = i;
            }
            const float expected = 255.0f * std::exp2(-2.0f * d[nearest] * d[nearest] * d[nearest]);
            if (expected < 8.0f || expected > 247.0f) continue; // where the line's falloff shows
            ++checked[nearest];
            wrong += std::abs(rgba[static_cast<size_t>((y * kSceneSide + x) * 4)] - expected) > 3.0f ? 1 : 0;
        }
    for (int i = 0; i < 3; ++i) EXPECT_GT(checked[i], 30) << "pixels nearest the edge facing corner " << i;
    EXPECT_EQ(wrong, 0) << "of " << checked[0] + checked[1] + checked[2];
}

TEST_F(fxBasicShader3dGl, TestsDepthWhileDrawing) {
    RenderBuffer::BeginFrame(0.0f, false);
    // Blue everywhere; the left half holds a depth nearer than the cube's.
    Fill({0, 0, 1, 1}, 1.0f);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, kSceneSide / 2, kSceneSide);
    Fill({0, 0, 1, 1}, 0.0f);
    glDisable(GL_SCISSOR_TEST);
    sequence->Update(0.0f);
    EXPECT_PIXEL_NEAR(At(38, 38), 0, 0, 255, 255) << "behind the nearer depth";
    EXPECT_LE(At(90, 90)[2], 8) << "the cube's fill in front of the far depth";
    EndFrame();
}

TEST_F(fxBasicShader3dGl, StartedKilledAndStartedAgainDrawsTheSamePicture) {
    fxBasicShader3d& cube = Cube();
    PlayFrame(*sequence, 0.0f);
    EndFrame();
    const GLuint buffer = cube.vertexBuffer, array = cube.vertexArray;
    cube.SetState(0);
    EXPECT_EQ(cube.vertexBuffer, 0u);
    EXPECT_EQ(cube.vertexArray, 0u);
    EXPECT_FALSE(glIsBuffer(buffer)) << "deleted";
    EXPECT_FALSE(glIsVertexArray(array));
    cube.SetState(3);
    PlayFrame(*sequence, 0.0f);
    EXPECT_NE(cube.vertexBuffer, 0u) << "made again";
    EXPECT_NE(cube.vertexArray, 0u);
    EXPECT_TRUE(glIsBuffer(cube.vertexBuffer));
    ExpectWhiteLinesOverBlack();
    EndFrame();
}

TEST_F(fxBasicShader3dGl, AChangedColourShowsOnTheNextFrame) {
    PlayFrame(*sequence, 0.0f);
    EndFrame();
    const GLuint built = Cube().program.GetProgram();
    Cube().program.fillColor.value = {0.0f, 0.0f, 1.0f};
    Cube().program.lineColor.value = {1.0f, 0.0f, 0.0f};
    PlayFrame(*sequence, 1.0f / 60);
    EXPECT_PIXEL_NEAR(At(38, 38), 0, 0, 255, 255);
    EXPECT_PIXEL_NEAR(At(6, 64), 255, 0, 0, 255);
    EXPECT_EQ(Cube().program.GetProgram(), built) << "not rebuilt";
    EndFrame();
}
