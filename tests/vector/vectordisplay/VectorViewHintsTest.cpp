// Which widened quads are known to lie inside the view, and where they go.
#include "nimbar/vector/vectordisplay/VectorViewHints.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <span>
#include <vector>

namespace {

// Identity camera on a 64 x 64 view: screen units are 64 per clip unit, and a
// thickness of 0.01 widens by 1.28, so corners reach 4.84 units (0.076 in clip x).
VectorQuadInputs Inputs() { return {glm::mat4(1.0f), {64.0f, 64.0f}, {0.0f, 100.0f}, 1.0f, glm::vec4(0.0f), false}; }

VectorVertex At(float x, float y, float z = 0.0f, int32_t flags = 0, float thickness = 0.01f) {
    VectorVertex v;
    v.position = {x, y, z};
    v.thickness = thickness;
    v.flags = flags;
    return v;
}

} // namespace

TEST(VectorViewHints, OnlyBlendsThatIgnoreOrderWithoutDepthWritesAreOrderFree) {
    for (int depthOp = 0; depthOp < DepthOp_Count; ++depthOp) {
        for (int colorOp = 0; colorOp < ColorOp_Count; ++colorOp) {
            SCOPED_TRACE(testing::Message() << "depth " << depthOp << " colour " << colorOp);
            const bool writes = depthOp == DepthOp_Write || depthOp == DepthOp_TestWrite;
            const bool ordered = colorOp == ColorOp_Copy || colorOp == ColorOp_AlphaCopy;
            EXPECT_EQ(IsDrawOrderFree(GetDepthOpState(depthOp, DepthOp_Test), GetColorOpBlend(colorOp, ColorOp_Copy)),
                      !writes && !ordered);
        }
    }
}

TEST(VectorViewHints, StripPiecesInsideTheViewGoFirstInTheirOrder) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One segment per window of four: marker, a, b, marker.
    const std::vector<std::pair<VectorVertex, VectorVertex>> segments = {
        {At(-0.5f, 0.0f), At(0.5f, 0.0f)},      // 0 inside
        {At(0.5f, 0.0f), At(1.2f, 0.0f)},       // 1 across the right border
        {At(0.0f, -0.5f), At(0.0f, 0.5f)},      // 2 inside
        {At(1.5f, 0.0f), At(2.0f, 0.3f)},       // 3 beyond the right side: dropped, so nothing to clip
        {At(0.95f, 0.0f), At(0.5f, 0.0f)},      // 4 a corner within reach of the border
        {At(0.0f, 0.0f, 2.0f), At(0.1f, 0.0f)}, // 5 beyond the far plane
        {At(nan, 0.0f), At(0.1f, 0.0f)},        // 6 not a number
        {At(0.0f, 0.0f, 0.0f, 0, 0.5f), At(0.1f, 0.0f)}, // 7 thick enough to reach out
        {At(0.1f, 0.1f), At(0.2f, 0.2f)},       // 8 inside
    };
    std::vector<VectorVertex> strips;
    std::vector<uint32_t> pieces;
    for (const auto& [a, b] : segments) {
        pieces.push_back(static_cast<uint32_t>(strips.size()));
        strips.insert(strips.end(), {At(0, 0, 0, PTF_LINE_STRIPSTART), a, b, At(0, 0, 0, PTF_LINE_STRIPEND)});
    }
    pieces[1] |= kStripExtraPiece; // the extra piece of a window follows the same points
    std::vector<int32_t> places = {7, 7};
    EXPECT_EQ(PlaceStripPiecesInsideFirst(strips, pieces, Inputs(), places), 4);
    EXPECT_EQ(places, (std::vector<int32_t>{0, 4, 1, 2, 5, 6, 7, 8, 3}));
}

TEST(VectorViewHints, DotsInsideTheViewGoFirstButNotThoseInTheProjectionPlane) {
    const std::vector<VectorVertex> dots = {At(0.99f, 0.0f), At(0.0f, 0.0f), At(0.0f, 0.0f, 0.0f, PTF_PROJECTED_ON_PLAN),
                                            At(0.2f, 0.2f), At(0.0f, 0.0f, -1.5f)};
    std::vector<int32_t> places;
    EXPECT_EQ(PlaceDotsInsideFirst(dots, Inputs(), places), 2);
    EXPECT_EQ(places, (std::vector<int32_t>{2, 0, 3, 1, 4}));
}

TEST(VectorViewHints, NothingIsInsideAViewBehindTheEye) {
    VectorQuadInputs inputs = Inputs();
    inputs.mvp[3][3] = -1.0f; // clip w = -1
    std::vector<int32_t> places;
    EXPECT_EQ(PlaceDotsInsideFirst(std::vector<VectorVertex>{At(0.0f, 0.0f)}, inputs, places), 0);
    EXPECT_EQ(places, (std::vector<int32_t>{0}));
}

TEST(VectorViewHints, PiecesOfOneLongStripArePlacedAsEachAlone) {
    // A zigzag from outside the left border across the view and out on the
    // right: neighbouring pieces share their points, corners add extra pieces.
    std::vector<VectorVertex> strips;
    for (int k = 0; k <= 26; ++k) strips.push_back(At(-1.3f + 0.1f * static_cast<float>(k), (k % 2) ? 0.3f : -0.3f));
    strips.front().flags = PTF_LINE_STRIPSTART;
    strips.back().flags = PTF_LINE_STRIPEND;
    std::vector<uint32_t> pieces;
    CollectStripPieces(strips, pieces);
    std::vector<int32_t> places;
    const int inside = PlaceStripPiecesInsideFirst(strips, pieces, Inputs(), places);

    std::vector<int32_t> expected(pieces.size()), alone;
    int expectedInside = 0;
    for (size_t i = 0; i < pieces.size(); ++i)
        expectedInside += PlaceStripPiecesInsideFirst(strips, std::span(&pieces[i], 1), Inputs(), alone);
    for (size_t i = 0, nextInside = 0, nextOther = static_cast<size_t>(expectedInside); i < pieces.size(); ++i)
        expected[i] = static_cast<int32_t>(
            PlaceStripPiecesInsideFirst(strips, std::span(&pieces[i], 1), Inputs(), alone) ? nextInside++ : nextOther++);
    EXPECT_GT(expectedInside, 0);
    EXPECT_LT(expectedInside, static_cast<int>(pieces.size()));
    EXPECT_EQ(inside, expectedInside);
    EXPECT_EQ(places, expected);
}
