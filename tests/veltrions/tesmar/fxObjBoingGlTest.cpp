// The ball played for one frame on "Default" (VectorObjectGl): what it
// appends to the display's draw list.
#include "veltrions/tesmar/fxObjBoing/fxObjBoing.h"

#include "veltrions/tesmar/VectorObjectTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace buffer_test;
using namespace vector_effect_test;
using namespace vector_object_test;

namespace {

// Gives the ball's tests a suite name of their own; the playing and the access to the draw list
// come from VectorObjectGl.
class fxObjBoingGl : public VectorObjectGl {};

} // namespace

TEST_F(fxObjBoingGl, AppendsEveryTriangleFilledWithoutEdgesInTheColourOfItsParity) {
    struct Case {
        int32_t colors, cells;
    };
    for (const Case& c : {Case{4, 1}, Case{8, 2}}) {
        SCOPED_TRACE(testing::Message() << c.colors << " x " << c.cells);
        // Color0 gets a green of 0.5 and Color1 an alpha of 0.5, so the two differ in colour and
        // also in the alpha code.
        auto sequence = PlayOneFrame(Tracks({Item("fxObjBoing", "\"NbColorPerCircle\": " + std::to_string(c.colors) +
                                                                    ", \"NbCellPerColor\": " + std::to_string(c.cells) +
                                                                    R"(, "Color0.g": 0.5, "Color1.a": 0.5)")}));
        const fxObjBoing& ball = FirstOf<fxObjBoing>(*sequence);
        const std::vector<VectorTriangle> drawn = DrawnTriangles();
        // The count must match before the loop, which pairs the k-th drawn triangle with the k-th
        // built one and so also requires that the order is kept.
        ASSERT_EQ(static_cast<int64_t>(drawn.size()), BallTriangles(c.colors * c.cells));
        for (size_t k = 0; k < drawn.size(); ++k) {
            const BoingTriangle& built = ball.triangles[k];
            const glm::vec3 color = built.parity ? glm::vec3(1, 0, 0) : glm::vec3(1, 0.5f, 1);
            for (int n = 0; n < 3; ++n) {
                const VectorVertex& v = drawn[k].v[n];
                ASSERT_EQ(v.color, color) << k;
                // The flags fill only the lower 16 bits here, so the rest is masked off before
                // comparing.
                ASSERT_EQ(v.flags & 0xffff, PTF_COLOR_BACK | PTF_TRIANGLE_DISCARDLINE);
                // For alpha 0.5 the product is 32767.5, cut to 32767, and 65535 - 32767 is 0x8000.
                // Full alpha gives 0, so a larger code means more transparent.
                ASSERT_EQ(AlphaCode(v), built.parity ? 0x8000u : 0u) << "0xffff - trunc(alpha x 65535)";
                ASSERT_EQ(v.thickness, 0.5f);
                ASSERT_EQ(v.position, ball.vertices[static_cast<size_t>(built.v[n])].world);
            }
        }
        EndFrame();
    }
}

TEST_F(fxObjBoingGl, SquashesOntoTheFloorWhileItsLowestPointIsBelowItAndPassesThroughOtherwise) {
    struct Case {
        const char* what;
        float centreY;
        glm::vec3 scale; // of the drawn extents against the ball's own
    };
    // Radius 2 over a floor at 1.
    for (const Case& c : {Case{"a quarter of the radius above the floor", 1.5f, {4, 0.25f, 4}},
                          Case{"just touching", 3.0f, {1, 1, 1}},
                          Case{"its centre on the floor", 1.0f, {1, 1, 1}}}) {
        SCOPED_TRACE(c.what);
        auto sequence = PlayOneFrame(Tracks({Item("fxObjBoing", R"("Radius": 2, "FloorHeight": 1, "Boundciness": 1,
            "Transform.Pos.x": 0.5, "Transform.Pos.y": )" + std::to_string(c.centreY))}));
        const fxObjBoing& ball = FirstOf<fxObjBoing>(*sequence);
        Extent own;
        // The local vertices are untouched by placement and squash. As only a position is set, the
        // ratio of the two extents is the squash alone.
        for (const BoingVertex& v : ball.vertices) own.Add(v.local);
        const Extent drawn = ExtentOf(DrawnTriangles());
        const glm::vec3 ratio = drawn.Size() / own.Size();
        EXPECT_NEAR(ratio.x, c.scale.x, 1e-4f);
        EXPECT_NEAR(ratio.y, c.scale.y, 1e-4f);
        EXPECT_NEAR(ratio.z, c.scale.z, 1e-4f);
        // For the squashed ball this is 1.5 - 2 x 0.25 = 1, exactly the height of the floor.
        EXPECT_NEAR(drawn.low.y, c.centreY - 2.0f * c.scale.y, 1e-5f) << "the lowest vertex";
        if (c.scale.y < 1.0f) {
            EXPECT_NEAR(drawn.low.y, 1.0f, 1e-5f) << "rests on the floor";
        }
        EndFrame();
    }
}

TEST_F(fxObjBoingGl, AtFadeZeroEveryTriangleIsTransparent) {
    // A fade-in of 60 played at 0 leaves the fade at zero. The triangles are still appended, each
    // with the code 0xffff for alpha 0.
    auto sequence = PlayOneFrame(Tracks({Item("fxObjBoing", R"("FadeIn": 60, "NbColorPerCircle": 4)")}), 0.0f);
    const std::vector<VectorTriangle> drawn = DrawnTriangles();
    ASSERT_FALSE(drawn.empty());
    for (const VectorTriangle& t : drawn)
        for (const VectorVertex& v : t.v) ASSERT_EQ(AlphaCode(v), 0xffffu);
    EndFrame();
}

TEST_F(fxObjBoingGl, FloorDebugAddsTheFloorSlabAndSetsTheDebugFlagWhileOn) {
    auto sequence = PlayOneFrame(Tracks({Item("fxObjBoing", R"("FloorDebug": true, "Radius": 0.5, "FloorHeight": -0.25,
        "Transform.Pos.x": 0.25, "Transform.Pos.y": 0.5, "Transform.Pos.z": -0.5)")}));
    auto& ball = FirstOf<fxObjBoing>(*sequence);
    EXPECT_TRUE(ball.flags & fxBaseFlags_DebugView);
    ASSERT_EQ(DefaultDisplay().drawList.strips.count, 12 + 3 * 4) << "a wire box";
    const Extent slab = ExtentOfStrips(DefaultDisplay());
    // The slab reaches one radius around the centre, so x runs from 0.25 - 0.5 to 0.25 + 0.5 and z
    // from -1 to 0. In y it is 0.01 thick to each side of the floor at -0.25.
    EXPECT_NEAR(glm::distance(slab.low, glm::vec3(-0.25f, -0.26f, -1.0f)), 0.0f, 1e-6f);
    EXPECT_NEAR(glm::distance(slab.high, glm::vec3(0.75f, -0.24f, 0.0f)), 0.0f, 1e-6f);
    for (const VectorVertex& v : DefaultDisplay().drawList.strips) ASSERT_EQ(v.color, glm::vec3(1.0f)) << "white";
    EndFrame();

    ball.FloorDebug = false;
    // The flag follows the attribute with the next frame played, and the strips of the frame
    // before must be gone by then.
    PlayFrame(*sequence, 1.0f / 60);
    EXPECT_FALSE(ball.flags & fxBaseFlags_DebugView);
    EXPECT_EQ(DefaultDisplay().drawList.strips.count, 0);
    EXPECT_FALSE(DrawnTriangles().empty());
    EndFrame();
}
