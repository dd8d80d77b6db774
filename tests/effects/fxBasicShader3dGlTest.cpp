// The wireframe cube of the 3D test effect drawn into a 128 x 128 "Default"
// through an orthographic camera looking at its +z face.
#include "nimbar/effects/fxBasicShader3d.h"

#include "effects/BufferEffectTestSupport.h"
#include "effects/FixedCameraEffect.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

using namespace buffer_test;

namespace {

constexpr int kSide = 128;


class fxBasicShader3dGl : public BufferEffectGl {
protected:
    void SetUp() override {
        BufferEffectGl::SetUp();
        fixed_camera::Register();
        // x and y -11..11 across the viewport, looking down -z: the +z face covers
        // all but the outer twentieth on each side, its edges at pixels 5.8 and 122.2.
        fixed_camera::matrix = glm::ortho(-11.0f, 11.0f, -11.0f, 11.0f, -50.0f, 50.0f);
        RenderBuffer::CreateDefault(kSide, kSide);
        sequence = PlayedSequence(TimelineOfTracks(Track(Item("fxFixedCamera", "")) + "," +
                                                   Track(Item("fxBasicShader3d", R"("Name": "Cube")"))));
    }
    fxBasicShader3d& Cube() { return dynamic_cast<fxBasicShader3d&>(*sequence->FindEffectByName("Cube")); }

    std::unique_ptr<Sequence> sequence;
};

std::array<uint8_t, 4> At(int x, int y) { return ReadPixel(DefaultId(), x, y); }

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

TEST_F(fxBasicShader3dGl, TestsDepthWhileDrawing) {
    RenderBuffer::BeginFrame(0.0f, false);
    // Blue everywhere; the left half holds a depth nearer than the cube's.
    Fill({0, 0, 1, 1}, 1.0f);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, kSide / 2, kSide);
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
