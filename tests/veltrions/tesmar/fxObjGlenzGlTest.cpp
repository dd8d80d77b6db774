// The glenz polyhedron played for one frame on "Default" under a camera
// looking down -z from +z (its backward axis +z): the order and colours of
// its triangles on the draw list, and what a display shows of them.
#include "veltrions/tesmar/fxObjGlenz/fxObjGlenz.h"

#include "veltrions/tesmar/VectorObjectTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using namespace buffer_test;
using namespace vector_effect_test;
using namespace vector_object_test;

namespace {

// Four colours told apart by their channels: parity 1 takes ColorPoly0, parity 0 ColorPoly1.
constexpr const char* kColors = R"("ColorPoly0 Out.r": 0, "ColorPoly0 Out.g": 0, "ColorPoly0 Out.b": 1,
    "ColorPoly0 In.r": 0, "ColorPoly0 In.g": 1, "ColorPoly0 In.b": 0,
    "ColorPoly1 Out.r": 1, "ColorPoly1 Out.g": 0, "ColorPoly1 Out.b": 0,
    "ColorPoly1 In.r": 1, "ColorPoly1 In.g": 1, "ColorPoly1 In.b": 0)";
const glm::vec3 kPoly0Out{0, 0, 1}, kPoly0In{0, 1, 0}, kPoly1Out{1, 0, 0}, kPoly1In{1, 1, 0};

std::string Glenz(const std::string& more = "") {
    return Item("fxObjGlenz", std::string(kColors) + (more.empty() ? "" : ", " + more));
}

class fxObjGlenzGl : public VectorObjectGl {};

} // namespace

TEST_F(fxObjGlenzGl, AppendsItsTrianglesFarthestAlongTheBackwardAxisFirstInTheColourOfTheirParityAndFacing) {
    auto sequence = PlayOneFrame(Tracks({Camera(), Glenz()}));
    const fxObjGlenz& glenz = FirstOf<fxObjGlenz>(*sequence);
    // Centre depths: the +z face 1; then 2/3, 0, -2/3 across the four sides
    // and the top and bottom; the -z face -1. Equal depths keep list order.
    const std::array<int, 24> order = {4, 5,  6,  7,  1,  11, 18, 20, 0,  2,  8,  10,
                                       17, 19, 21, 23, 3, 9,  16, 22, 12, 13, 14, 15};
    const std::vector<VectorTriangle> drawn = DrawnTriangles();
    ASSERT_EQ(drawn.size(), 24u);
    for (size_t k = 0; k < drawn.size(); ++k) {
        const int listed = order[k];
        SCOPED_TRACE(listed);
        const GlenzTriangle& built = glenz.triangles[static_cast<size_t>(listed)];
        // Only the +z face (listed 4 .. 7) turns its outer side to an eye at z = 10.
        const bool facing = listed >= 4 && listed <= 7;
        EXPECT_EQ(built.facing, facing);
        const glm::vec3 color = listed % 2 ? (facing ? kPoly0Out : kPoly0In) : (facing ? kPoly1Out : kPoly1In);
        for (int n = 0; n < 3; ++n) {
            const VectorVertex& v = drawn[k].v[n];
            EXPECT_EQ(v.position, glenz.vertices[static_cast<size_t>(built.v[n])].world);
            EXPECT_EQ(v.color, color);
            EXPECT_EQ(v.flags & 0xffff, PTF_COLOR_BACK | PTF_TRIANGLE_DISCARDLINE);
            EXPECT_EQ(AlphaCode(v), 0x8000u) << "alpha 0.5";
        }
    }
    EndFrame();
}

TEST_F(fxObjGlenzGl, PeakRadiusTwoRaisesAPyramidOfHeightOneOnEveryFace) {
    auto sequence = PlayOneFrame(Tracks({Camera(), Glenz(R"("RadiusPeak": 2, "Transform.Pos.x": 3)")}));
    const fxObjGlenz& glenz = FirstOf<fxObjGlenz>(*sequence);
    for (const GlenzVertex& v : glenz.vertices) {
        const glm::vec3 expected = v.unit * (v.number < 8 ? 1.0f : 2.0f) + glm::vec3(3, 0, 0);
        EXPECT_EQ(v.world, expected) << v.number;
    }
    const Extent drawn = ExtentOf(DrawnTriangles());
    EXPECT_EQ(drawn.low, glm::vec3(1, -2, -2));
    EXPECT_EQ(drawn.high, glm::vec3(5, 2, 2));
    EndFrame();
}

TEST_F(fxObjGlenzGl, TheWallLiftsEveryVertexBelowItOntoItsPlane) {
    auto sequence = PlayOneFrame(Tracks({Camera(), Glenz(R"("WallPos.y": 0)")}));
    const fxObjGlenz& glenz = FirstOf<fxObjGlenz>(*sequence);
    for (const GlenzVertex& v : glenz.vertices) {
        SCOPED_TRACE(v.number);
        EXPECT_EQ(v.world.y, std::max(v.unit.y, 0.0f));
        EXPECT_EQ(v.world.x, v.unit.x);
        EXPECT_EQ(v.world.z, v.unit.z);
    }
    EXPECT_EQ(ExtentOf(DrawnTriangles()).low.y, 0.0f);
    EndFrame();
}

TEST_F(fxObjGlenzGl, WallDebugDrawsThreeThinSlabsAtTheWallBesideTheObject) {
    auto sequence = PlayOneFrame(
        Tracks({Camera(), Glenz(R"("WallDebug": true, "WallPos.x": -3, "WallPos.y": -2, "WallPos.z": -4,
                                    "RadiusPeak": 1.5, "Transform.Pos.y": 0.5)")}));
    EXPECT_TRUE(FirstOf<fxObjGlenz>(*sequence).flags & fxBaseFlags_DebugView);
    const VectorArray<VectorVertex>& strips = DefaultDisplay().drawList.strips;
    ASSERT_EQ(strips.count, 3 * (12 + 3 * 4)) << "three wire boxes";
    // Each box's strips in turn: x slab, y slab, z slab, each 2 x 1.5 wide around the object's position.
    const std::array<std::pair<glm::vec3, glm::vec3>, 3> boxes = {{{{-3.01f, -1.0f, -1.5f}, {-2.99f, 2.0f, 1.5f}},
                                                                   {{-1.5f, -2.01f, -1.5f}, {1.5f, -1.99f, 1.5f}},
                                                                   {{-1.5f, -1.0f, -4.01f}, {1.5f, 2.0f, -3.99f}}}};
    for (size_t b = 0; b < boxes.size(); ++b) {
        SCOPED_TRACE(b);
        Extent e;
        for (int k = 0; k < 24; ++k) e.Add(strips.items[b * 24 + static_cast<size_t>(k)].position);
        EXPECT_NEAR(glm::distance(e.low, boxes[b].first), 0.0f, 1e-5f);
        EXPECT_NEAR(glm::distance(e.high, boxes[b].second), 0.0f, 1e-5f);
    }
    EndFrame();
}

// Seen from +z through the +z face's lower triangle (listed 6, parity 0, an
// "Out" colour), the -z face's lower triangle (listed 12, parity 0, "In")
// lies behind. Drawn nearest first, the far one shows only on a display that
// tests depth without writing it, adds (the colours arrive multiplied by
// their alpha) and does not cull the far side.
TEST_F(fxObjGlenzGl, TheFarSideShowsThroughTheNearOnlyOnADisplayThatTestsDepthWithoutWritingIt) {
    ResizeDefault(64, 64);
    constexpr const char* kReadable = R"("Color Brightness": 0, "Ambient Col.r": 0, "Ambient Col.g": 0,
        "Ambient Col.b": 0, "Decay Steps": 1)";
    struct Case {
        const char* display;
        int green; // of the far triangle's "In" colour, at alpha 0.5
    };
    for (const Case& c : {Case{"", 0}, Case{R"(, "Triangle Culling": false, "Triangle DepthOp": 1,
                                              "Triangle ColorOp": 2)", 128}}) {
        SCOPED_TRACE(c.display);
        const std::string colors = R"("ColorPoly1 Out.r": 1, "ColorPoly1 Out.g": 0, "ColorPoly1 Out.b": 0,
            "ColorPoly1 In.r": 0, "ColorPoly1 In.g": 1, "ColorPoly1 In.b": 0)";
        auto sequence = PlayedSequence(Tracks({Camera(), Item("fxObjGlenz", colors),
                                               Item("fxVectorDisplay", std::string(kReadable) + c.display)}));
        PlayStartFrame(*sequence);
        PlayFrame(*sequence, 1.0f / 60);
        // (0, -0.5) of a 4 x 4 view: pixel (32, 24).
        const std::array<uint8_t, 4> pixel = ReadPixel(DefaultId(), 32, 24);
        EXPECT_NEAR(pixel[1], c.green, 3);
        EXPECT_GT(pixel[0], 100) << "the near triangle";
        EXPECT_LT(pixel[2], 3);
        EndFrame();
    }
}
