// The ball's sphere as built by OnStartDemo (no GL): its vertex and triangle
// counts, the shared poles and seam, and the chequer of its two colours.
#include "veltrions/tesmar/fxObjBoing/fxObjBoing.h"

#include "nimbar/core/Log.h"
#include "support/CountOf.h"
#include "veltrions/tesmar/VectorObjectTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>

using vector_object_test::BallTriangles;
using vector_object_test::BallVertices;

namespace {

struct Ball {
    std::unique_ptr<fxBase> effect;
    // The cast is unchecked and relies on Built, which makes the effect from fxObjBoing's own
    // class info.
    fxObjBoing& ball() { return static_cast<fxObjBoing&>(*effect); }
};

// A ball of these settings, built.
Ball Built(int32_t colors, int32_t cells, float radius = 1.0f) {
    FxClassInfo* info = fxObjBoing::DeclareAttributes();
    Ball b{info->factory(info)};
    // The settings have to be in place before the state changes to 1, since that is when the
    // sphere is built; later changes take effect at the next start.
    b.ball().NbColorPerCircle = colors;
    b.ball().NbCellPerColor = cells;
    b.ball().Radius = radius;
    b.effect->SetState(1);
    return b;
}

// The cell (j, i) a triangle covers: its lowest latitude, and the lowest
// longitude of its vertices off the poles (the seam's longitude 0 counted as 2N - 2).
std::pair<int32_t, int32_t> CellOf(const fxObjBoing& ball, const BoingTriangle& t) {
    const int32_t n = ball.cellsPerCircle;
    // Starting values outside what a vertex can have: latitudes end at n - 2 and longitudes run
    // from 0 to 2n - 3, so the first vertex replaces them.
    int32_t j = n, iLow = 2 * n, iHigh = -1;
    for (int32_t v : t.v) {
        const BoingVertex& vertex = ball.vertices[static_cast<size_t>(v)];
        j = std::min(j, vertex.j);
        // A pole is stored with longitude 0 whatever cell it serves, so counting it would move
        // each pole triangle to column 0.
        if (vertex.j == 0 || vertex.j == n - 2) continue;
        iLow = std::min(iLow, vertex.i);
        iHigh = std::max(iHigh, vertex.i);
    }
    // The last column joins longitude 2n - 3 back to 0. With 4 cells per circle that is 5 and 0:
    // the lowest would say column 0, but the cell is column 5. Elsewhere the two longitudes differ
    // by 1, so the pair is unmistakable.
    const bool acrossTheSeam = iLow == 0 && iHigh == 2 * n - 3;
    return {j, acrossTheSeam ? 2 * n - 3 : iLow};
}

} // namespace

TEST(fxObjBoing, BuildsTwoPolesAndFullRingsWithOneTriangleAtEachPoleCell) {
    struct Case {
        int32_t colors, cells, n;
    };
    // The size n is the product of the two settings. For n = 4 there is a single ring of 6
    // vertices between the poles, so 8 vertices and 6 triangles to each pole.
    for (const Case& c : {Case{4, 1, 4}, Case{16, 1, 16}, Case{8, 2, 16}, Case{32, 4, 128}}) {
        SCOPED_TRACE(testing::Message() << c.colors << " x " << c.cells);
        Ball b = Built(c.colors, c.cells);
        const fxObjBoing& ball = b.ball();
        EXPECT_EQ(ball.cellsPerCircle, c.n);
        EXPECT_EQ(static_cast<int64_t>(ball.vertices.size()), BallVertices(c.n));
        EXPECT_EQ(static_cast<int64_t>(ball.triangles.size()), BallTriangles(c.n));
        for (const BoingTriangle& t : ball.triangles) {
            // A pole cell cut in two like the others would give one triangle that uses the pole
            // twice; three different corners rule that out.
            EXPECT_TRUE(t.v[0] != t.v[1] && t.v[1] != t.v[2] && t.v[2] != t.v[0]);
            for (int32_t v : t.v) ASSERT_TRUE(v >= 0 && static_cast<size_t>(v) < ball.vertices.size());
        }
    }
}

TEST(fxObjBoing, KeepsTheRingsOfASmallBallThatLieCloserThanAThousandth) {
    // The ring next to a pole has radius 0.05 x sin(pi / 30), about 0.005, and 62 vertices, which
    // puts them about 0.0005 apart. Joining vertices by nearness would merge them, so the counts
    // must still be the full ones.
    Ball b = Built(32, 1, 0.05f);
    EXPECT_EQ(static_cast<int64_t>(b.ball().vertices.size()), BallVertices(32));
    EXPECT_EQ(static_cast<int64_t>(b.ball().triangles.size()), BallTriangles(32));
}

TEST(fxObjBoing, SharesEachPoleAndTheSeamAndPlacesEveryOtherVertexOnItsOwnLatitudeAndLongitude) {
    Ball b = Built(8, 1, 2.0f);
    const fxObjBoing& ball = b.ball();
    const int32_t n = ball.cellsPerCircle;
    std::set<std::pair<int32_t, int32_t>> seen;
    for (const BoingVertex& v : ball.vertices) {
        // Inserting fails for a pair already present, so each latitude and longitude may occur
        // only once; the seam is not stored a second time as longitude 2n - 2.
        EXPECT_TRUE(seen.insert({v.j, v.i}).second) << v.j << ", " << v.i;
        EXPECT_TRUE(v.i >= 0 && v.i < 2 * n - 2);
        if (v.j == 0 || v.j == n - 2) {
            EXPECT_EQ(v.i, 0) << "one vertex per pole";
        }
        // For n = 8 the latitudes run from 0 to 6 in steps of pi / 6 and the longitudes from 0 to
        // 13 in steps of pi / 7, so number 14 would be the full turn, which is 0 again.
        const float theta = static_cast<float>(v.j) * 3.14159265f / static_cast<float>(n - 2);
        const float phi = static_cast<float>(v.i) * 3.14159265f / static_cast<float>(n - 1);
        EXPECT_NEAR(v.local.y, 2.0f * std::cos(theta), 1e-5f);
        EXPECT_NEAR(v.local.x, 2.0f * std::sin(theta) * std::sin(phi), 1e-5f);
        EXPECT_NEAR(v.local.z, 2.0f * std::sin(theta) * std::cos(phi), 1e-5f);
    }
    EXPECT_EQ(ball.vertices.front().j, 0) << "the top pole comes first";
}

TEST(fxObjBoing, ColoursEachCellByTheRemaindersOfItsIndices) {
    struct Case {
        int32_t cells;
        const char* pattern;
    };
    for (const Case& c : {Case{1, "every cell Color0"}, Case{2, "a chequer"}, Case{3, "((j mod 3) + (i mod 3)) & 1"}}) {
        SCOPED_TRACE(c.pattern);
        Ball b = Built(4, c.cells);
        const fxObjBoing& ball = b.ball();
        int ones = 0;
        for (const BoingTriangle& t : ball.triangles) {
            const auto [j, i] = CellOf(ball, t);
            // The remainders are added before the lowest bit is taken, which is not a plain
            // chequer for odd counts. With 3 cells, cell (2, 3) gives 2 + 0 and so parity 0, where
            // 2 + 3 would give 1. With 1 cell all remainders are 0.
            ASSERT_EQ(t.parity, ((j % c.cells) + (i % c.cells)) & 1) << "cell " << j << ", " << i;
            ones += t.parity;
        }
        if (c.cells == 1) EXPECT_EQ(ones, 0);
        else EXPECT_GT(ones, 0);
    }
}

TEST(fxObjBoing, ClampsItsCountsIntoTheirRangesWhenBuildingAndKeepsThemStored) {
    struct Case {
        int32_t colors, cells, n;
    };
    // Colours are held within 4 to 32 and cells within 1 to 4, each before they are multiplied: 16
    // x 1000000 becomes 16 x 4 = 64. The product of the last pair as given would not fit into 32
    // bits.
    for (const Case& c : {Case{3, 1, 4}, Case{0, 0, 4}, Case{-5, 2, 8}, Case{1000000, 1, 32}, Case{16, 1000000, 64},
                          Case{INT32_MIN, INT32_MAX, 16}}) {
        SCOPED_TRACE(testing::Message() << c.colors << " x " << c.cells);
        Ball b = Built(c.colors, c.cells);
        EXPECT_EQ(b.ball().cellsPerCircle, c.n);
        EXPECT_EQ(static_cast<int64_t>(b.ball().triangles.size()), BallTriangles(c.n));
        EXPECT_EQ(b.ball().NbColorPerCircle, c.colors);
        EXPECT_EQ(b.ball().NbCellPerColor, c.cells);
    }
    // Emptied after the cases above, which log as well, so that only the next build is counted.
    Log::Get().Clear();
    Built(1000000, 1);
    const std::string log = Log::Get().GetText();
    EXPECT_EQ(CountOf(log, "[fxObjBoing] NbColorPerCircle 1000000 outside 4..32: 32 used\n"), 1) << log;
}

TEST(fxObjBoing, RebuildsFromScratchAtEachInitialisation) {
    Ball b = Built(4, 1);
    b.effect->SetState(0);
    // From 4 to 16 colours, so anything left over from the first sphere would show up as extra
    // vertices and triangles.
    b.ball().NbColorPerCircle = 16;
    b.effect->SetState(1);
    EXPECT_EQ(static_cast<int64_t>(b.ball().vertices.size()), BallVertices(16));
    EXPECT_EQ(static_cast<int64_t>(b.ball().triangles.size()), BallTriangles(16));
}

TEST(fxObjBoing, SquashesAboutItsCentreOnlyWhileItsLowestPointIsBelowTheFloor) {
    struct Case {
        float centreY, boundciness;
        glm::vec3 scale; // of the squashed matrix about the centre
    };
    // Radius 2 over a floor at 1: the lowest point is 0.75 x 2 below it at y = 1.5.
    for (const Case& c : {Case{1.5f, 1.0f, {4, 0.25f, 4}}, Case{1.5f, 0.0f, {1, 0.25f, 1}},
                          Case{1.5f, 0.5f, {2.5f, 0.25f, 2.5f}}, Case{3.0f, 1.0f, {1, 1, 1}},
                          Case{1.0f, 1.0f, {1, 1, 1}}, Case{0.5f, 1.0f, {1, 1, 1}}}) {
        SCOPED_TRACE(testing::Message() << "centre " << c.centreY << ", boundciness " << c.boundciness);
        const glm::mat4 model = glm::translate(glm::mat4(1.0f), {3.0f, c.centreY, -2.0f});
        const glm::mat4 squashed = fxObjBoing::Squash(model, 2.0f, 1.0f, c.boundciness);
        EXPECT_NEAR(squashed[0][0], c.scale.x, 1e-5f);
        EXPECT_NEAR(squashed[1][1], c.scale.y, 1e-5f);
        EXPECT_NEAR(squashed[2][2], c.scale.z, 1e-5f);
        // The fourth column holds the translation; as the scaling is about the centre, the squash
        // must leave it alone.
        const glm::vec3 centre(squashed[3]);
        EXPECT_NEAR(glm::distance(centre, glm::vec3(3.0f, c.centreY, -2.0f)), 0.0f, 1e-5f) << "about the centre";
    }
}
