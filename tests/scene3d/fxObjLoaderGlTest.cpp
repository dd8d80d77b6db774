// The OBJ effect's default scene seen from above on a 128 x 128 "Default",
// rendered by a vector display effect after it.
#include "nimbar/scene3d/fxObjLoader.h"

#include "effects/camera/FixedCameraEffect.h"
#include "effects/vector/VectorEffectTestSupport.h"

#include <gtest/gtest.h>

using namespace buffer_test;
using namespace vector_effect_test;

namespace {

// Looking down the y axis: x -25..25 across, z 25..-25 from the bottom to
// the top of the viewport, higher y nearer the viewer.
glm::mat4 LookingDown() {
    glm::mat4 m(0.0f);
    m[0][0] = 1.0f / 25.0f;  // x
    m[2][1] = -1.0f / 25.0f; // z
    m[1][2] = -1.0f / 25.0f; // y to depth
    m[3][3] = 1.0f;
    return m;
}

// The pixel a point of the floor (y = 0) projects to.
std::array<uint8_t, 4> AtFloor(float x, float z) {
    const glm::vec4 p = LookingDown() * glm::vec4(x, 0.0f, z, 1.0f);
    return ReadPixel(DefaultId(), static_cast<int>((p.x + 1.0f) * 0.5f * kSceneSide),
                     static_cast<int>((p.y + 1.0f) * 0.5f * kSceneSide));
}

class fxObjLoaderGl : public VectorEffectGl {};

} // namespace

TEST_F(fxObjLoaderGl, TheFloorsEdgesShowWhereTheyProjectAndItsDiagonalsDoNot) {
    fixed_camera::Register();
    fixed_camera::matrix = LookingDown();
    RenderBuffer::CreateDefault(kSceneSide, kSceneSide);
    auto sequence = PlayedSequence(TimelineOfTracks(Track(Item("fxFixedCamera", "")) + "," +
                                                    Track(Item("fxObjLoader", "")) + "," +
                                                    Track(Item("fxVectorDisplay", R"("Color Brightness": 0)"))));
    PlayStartFrame(*sequence);
    PlayFrame(*sequence, 1.0f / 60);
    // The floor's left edge (x = -20, pixel column 12.8) is drawn just inside
    // its face, a few pixels wide; outside the floor and on the hidden
    // diagonal of its first quad, from (-20, 20) to (0, -20), nothing is.
    for (const float z : {12.0f, -12.0f}) {
        const auto edge = AtFloor(-19.5f, z);
        EXPECT_GE(edge[0], 240);
        EXPECT_EQ(edge[0], edge[1]) << "white";
        EXPECT_EQ(edge[0], edge[2]);
    }
    EXPECT_PIXEL_NEAR(AtFloor(-22.0f, 12.0f), 0, 0, 0, 255);
    EXPECT_PIXEL_NEAR(AtFloor(-10.0f, 0.0f), 0, 0, 0, 255);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EndFrame();
}
