// The cube grid played for one frame on "Default": its quads on the draw list.
#include "veltrions/tesmar/fxObjCubemap/fxObjCubemap.h"

#include "veltrions/tesmar/VectorObjectTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace buffer_test;
using namespace vector_effect_test;
using namespace vector_object_test;

namespace {

// Plays one frame of a cube grid per case and reads the triangles back from the draw list before
// EndFrame() closes the frame. The list is flat, so the checks rely on its layout: two triangles
// per quad, six quads per cube, cubes one after another. Quad() and CubeCentre() turn an index
// into corners or a centre on that basis, and the tests use them to check counts, colours and
// placement.
constexpr size_t kTrianglesPerCube = 12; // six quads

// The corners of the quad that triangles 2q and 2q + 1 make: (a, b, c) and (c, d, a).
std::array<VectorVertex, 4> Quad(const std::vector<VectorTriangle>& drawn, size_t q) {
    // The corner missing from the first triangle is d, the middle vertex of the second. Taking
    // v[0] or v[2] there would repeat c or a.
    const VectorTriangle& first = drawn[2 * q];
    return {first.v[0], first.v[1], first.v[2], drawn[2 * q + 1].v[1]};
}

// The mean corner of cube c (in drawing order).
glm::vec3 CubeCentre(const std::vector<VectorTriangle>& drawn, size_t c) {
    glm::vec3 sum(0.0f);
    for (size_t q = c * 6; q < c * 6 + 6; ++q)
        for (const VectorVertex& v : Quad(drawn, q)) sum += v.position;
    // Six quads of four corners make 24 samples. Each of the cube's eight corners is counted three
    // times, so the mean is still the centre.
    return sum / 24.0f;
}

class fxObjCubemapGl : public VectorObjectGl {};

} // namespace

TEST_F(fxObjCubemapGl, AppendsSixQuadsForEachCubeOfTheBlock) {
    for (int n : {1, 3, 16}) {
        SCOPED_TRACE(n);
        auto sequence = PlayOneFrame(Tracks({Item("fxObjCubemap", "\"Cubes\": " + std::to_string(n))}));
        const std::vector<VectorTriangle> drawn = DrawnTriangles();
        EXPECT_EQ(drawn.size(), kTrianglesPerCube * static_cast<size_t>(n * n * n));
        // Checking every quad of 4096 cubes would be slow to little gain. A stride of 97 leaves
        // remainder 1 when divided by 6, so successive samples move on to the next face of a cube:
        // 0, 97 (face 1), 194 (face 2).
        for (size_t q = 0; q < drawn.size() / 2; q += 97) {
            for (const VectorVertex& v : Quad(drawn, q)) {
                EXPECT_EQ(v.thickness, 0.3f);
                EXPECT_TRUE(v.flags & PTF_COLOR_BACK);
                EXPECT_EQ(AlphaCode(v), 0u) << "the fade alone";
            }
        }
        EndFrame();
    }
}

TEST_F(fxObjCubemapGl, CountsOutsideOneToSixteenDrawAsTheNearestAndAreWrittenBack) {
    struct Case {
        int given, drawn;
    };
    for (const Case& c : {Case{0, 1}, Case{-3, 1}, Case{17, 16}, Case{1000, 16}}) {
        SCOPED_TRACE(c.given);
        auto sequence = PlayOneFrame(Tracks({Item("fxObjCubemap", "\"Cubes\": " + std::to_string(c.given))}));
        EXPECT_EQ(DrawnTriangles().size(), kTrianglesPerCube * static_cast<size_t>(c.drawn * c.drawn * c.drawn));
        // The effect's own property must hold the clamped count after the frame, so 17 reads back
        // as 16.
        EXPECT_EQ(FirstOf<fxObjCubemap>(*sequence).Cubes, c.drawn);
        EndFrame();
    }
}

TEST_F(fxObjCubemapGl, ClosedEveryFaceTakesTheOuterColourEvenBetweenTouchingCubes) {
    auto sequence = PlayOneFrame(Tracks({Item("fxObjCubemap", R"("ColorOut.g": 0.75)")}));
    const std::vector<VectorTriangle> drawn = DrawnTriangles();
    ASSERT_EQ(drawn.size(), 27 * kTrianglesPerCube);
    // ASSERT stops at the first wrong vertex instead of reporting up to 972 of them.
    for (const VectorTriangle& t : drawn)
        for (const VectorVertex& v : t.v) ASSERT_EQ(v.color, glm::vec3(0.1f, 0.75f, 0.1f));
    EndFrame();
}

TEST_F(fxObjCubemapGl, OpenedTheInnerFacesTakeTheRampByTheirCornersDistanceFromTheCentre) {
    auto sequence = PlayOneFrame(Tracks({Item("fxObjCubemap", R"("Cubes": 3, "Opened": 0.1)")}));
    const std::vector<VectorTriangle> drawn = DrawnTriangles();
    ASSERT_EQ(drawn.size(), 27 * kTrianglesPerCube);
    const glm::vec3 out(0.1f);
    int outer = 0;
    for (size_t q = 0; q < drawn.size() / 2; ++q) {
        const std::array<VectorVertex, 4> quad = Quad(drawn, q);
        bool allOut = true;
        // The comparison is exact, since an outer face carries the colour unchanged. One differing
        // corner is enough to make the quad an inner one.
        for (const VectorVertex& v : quad) allOut &= v.color == out;
        // On the block's surface: the four corners in one of its side planes, at +-1.2 / 2.
        bool onSurface = false;
        for (int axis = 0; axis < 3; ++axis)
            for (float side : {-0.6f, 0.6f}) {
                // All four corners must lie in the plane. An inner face at the rim of the block
                // has two corners on the surface and would otherwise count as outer.
                bool inPlane = true;
                for (const VectorVertex& v : quad) inPlane &= std::abs(v.position[axis] - side) < 1e-5f;
                onSurface |= inPlane;
            }
        EXPECT_EQ(allOut, onSurface) << "quad " << q;
        outer += allOut;
    }
    EXPECT_EQ(outer, 54) << "nine per side of the block";
    // The middle cube, thirteenth in drawing order: its corners at +-1/6 from
    // the centre, r = |2 (1/6, 1/6, 1/6) / 1.2| = 0.4811.
    const float r = std::sqrt(3.0f) / 3.0f / 1.2f;
    // Index 13 has 13 cubes before it and 13 after. None of its faces is on the surface, so all 24
    // corners take the ramp: 0.5 + 0.5 * 0.4811 = 0.7406.
    for (size_t q = 13 * 6; q < 14 * 6; ++q)
        for (const VectorVertex& v : Quad(drawn, q)) {
            EXPECT_NEAR(std::abs(v.position.x), 1.0f / 6.0f, 1e-6f);
            EXPECT_NEAR(std::abs(v.position.y), 1.0f / 6.0f, 1e-6f);
            EXPECT_NEAR(std::abs(v.position.z), 1.0f / 6.0f, 1e-6f);
            for (int channel = 0; channel < 3; ++channel) EXPECT_NEAR(v.color[channel], 0.5f + 0.5f * r, 1e-4f);
        }
    EXPECT_NEAR(r, 0.4811f, 1e-4f);
    EndFrame();
}

TEST_F(fxObjCubemapGl, TransformCubeTurnsEachCubeAboutItsOwnCentreWhileItsPositionMovesNothing) {
    const std::string grid = R"("Cubes": 2, "Opened": 0.5, "Size.x": 2, "Size.y": 2, "Size.z": 2, "Transform.Pos.x": 1)";
    auto plain = PlayOneFrame(Tracks({Item("fxObjCubemap", grid)}));
    const std::vector<VectorTriangle> square = DrawnTriangles();
    EndFrame();
    auto turned = PlayOneFrame(Tracks({Item("fxObjCubemap", grid + R"(, "TransformCube.Rot.y": 45,
        "TransformCube.Pos.x": 5, "TransformCube.Pos.y": -7)")}));
    const std::vector<VectorTriangle> diamond = DrawnTriangles();
    ASSERT_EQ(diamond.size(), square.size());
    for (size_t c = 0; c < 8; ++c) {
        SCOPED_TRACE(c);
        // Turning a cube about its own centre keeps the mean of its corners. Had the position (5,
        // -7) been applied, the centres would lie about 8.6 apart.
        EXPECT_NEAR(glm::distance(CubeCentre(diamond, c), CubeCentre(square, c)), 0.0f, 1e-5f);
        const std::vector<VectorTriangle> one(diamond.begin() + static_cast<long>(c * kTrianglesPerCube),
                                              diamond.begin() + static_cast<long>((c + 1) * kTrianglesPerCube));
        const glm::vec3 size = ExtentOf(one).Size();
        // The unit square seen along y now stands on its corner, so its diagonal, 1.414, spans
        // both x and z while the height stays 1.
        EXPECT_NEAR(size.x, std::sqrt(2.0f), 1e-5f) << "a unit cube turned by 45 degrees about y";
        EXPECT_NEAR(size.y, 1.0f, 1e-5f);
        EXPECT_NEAR(size.z, std::sqrt(2.0f), 1e-5f);
    }
    EndFrame();
}
