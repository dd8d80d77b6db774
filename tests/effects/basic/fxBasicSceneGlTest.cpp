// The vector test scene's textured ceiling seen from below on a 128 x 128
// "Default", rendered by a vector display effect after it.
#include "nimbar/effects/basic/fxBasicScene.h"

#include "effects/camera/FixedCameraEffect.h"
#include "effects/vector/VectorEffectTestSupport.h"

#include <gtest/gtest.h>

using namespace buffer_test;
using namespace vector_effect_test;

namespace {

// Looking up at the ceiling (y = 40): x -100..100 across, z -540..60 from the
// bottom to the top of the viewport, nearer y nearer the viewer.
glm::mat4 LookingUp() {
    glm::mat4 m(0.0f);
    m[0][0] = 1.0f / 100.0f;                    // x
    m[2][1] = 1.0f / 300.0f;                    // z
    m[3][1] = 240.0f / 300.0f;
    m[1][2] = -1.0f / 100.0f;                   // y to depth
    m[3][3] = 1.0f;
    return m;
}

// The pixel a ceiling point projects to.
std::array<uint8_t, 4> AtCeiling(float x, float z) {
    const glm::vec4 p = LookingUp() * glm::vec4(x, 40.0f, z, 1.0f);
    return ReadPixel(DefaultId(), static_cast<int>((p.x + 1.0f) * 0.5f * kSceneSide),
                     static_cast<int>((p.y + 1.0f) * 0.5f * kSceneSide));
}

class fxBasicSceneGl : public VectorEffectGl {};

} // namespace

TEST_F(fxBasicSceneGl, TheCeilingShowsItsTextureWhereItsCornersProject) {
    fixed_camera::Register();
    fixed_camera::matrix = LookingUp();
    RenderBuffer::CreateDefault(kSceneSide, kSceneSide);
    auto sequence = PlayedSequence(TimelineOfTracks(
        Track(Item("fxFixedCamera", "")) + "," +
        Track(Item("fxBasicScene", R"("DrawDots": false, "DrawLines": false, "DrawTriangles": false)")) + "," +
        Track(Item("fxVectorDisplay", R"("Color Brightness": 0)"))));
    PlayStartFrame(*sequence);
    PlayFrame(*sequence, 1.0f / 60);
    // The texture's bottom half holds v 0..0.5 (blue, white), its top half
    // v 0.5..1 (red, green). Triangle (P, Q, R): P (70, 20) at (u, v) = (0, 0),
    // Q (-70, 20) at (1, 0), R (-70, -500) at (0, 1); triangle (R, S, P): S (70, -500) at (1, 1).
    EXPECT_PIXEL_NEAR(AtCeiling(-23.3f, -153.3f), 0, 0, 255, 255) << "(P, Q, R)'s centre: (1/3, 1/3)";
    EXPECT_PIXEL_NEAR(AtCeiling(-50.0f, -10.0f), 255, 255, 255, 255) << "near Q: (0.8, 0.06)";
    EXPECT_PIXEL_NEAR(AtCeiling(23.3f, -326.7f), 255, 0, 0, 255) << "(R, S, P)'s centre: (1/3, 2/3)";
    EXPECT_PIXEL_NEAR(AtCeiling(90.0f, -100.0f), 0, 0, 0, 255) << "beside the ceiling";
    EndFrame();
}
