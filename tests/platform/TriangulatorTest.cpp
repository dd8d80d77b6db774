#include "platform/Triangulator.h"

#include "support/StarPolygon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <random>
#include <string>
#include <vector>

using platform::Triangulator;
using platform::TriangulatorRing;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

size_t PointCount(const std::vector<TriangulatorRing>& rings) {
    size_t count = 0;
    for (const auto& ring : rings) count += ring.size();
    return count;
}

TriangulatorRing Reversed(TriangulatorRing ring) {
    std::reverse(ring.begin(), ring.end());
    return ring;
}

TriangulatorRing Square(double x0, double y0, double size) {
    return {{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}};
}

// Every index points into the rings, every triangle is counter-clockwise or
// flat, and the triangles add up to `area` (relative 1e-6).
void ExpectCovers(const std::vector<TriangulatorRing>& rings, const std::vector<uint32_t>& indices, double area) {
    ASSERT_EQ(indices.size() % 3, 0u);
    const size_t count = PointCount(rings);
    for (const uint32_t index : indices) ASSERT_LT(index, count);
    std::vector<platform::TriangulatorPoint> points;
    for (const auto& ring : rings) points.insert(points.end(), ring.begin(), ring.end());
    for (size_t i = 0; i < indices.size(); i += 3) {
        const auto &a = points[indices[i]], &b = points[indices[i + 1]], &c = points[indices[i + 2]];
        EXPECT_GE((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x), 0.0) << "triangle " << i / 3;
    }
    EXPECT_NEAR(TrianglesArea(rings, indices), area, 1e-6 * std::max(area, 1.0));
}

} // namespace

TEST(Triangulator, FillsEachPolygonCounterClockwiseWithTheExpectedTriangles) {
    const TriangulatorRing outer = Square(0, 0, 4);
    const TriangulatorRing hole = Square(1, 1, 2);
    struct Case {
        const char* what;
        std::vector<TriangulatorRing> rings;
        int triangles; // -1: not checked
        double area;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"triangle", {{{0, 0}, {1, 0}, {0, 1}}}, 1, 0.5},
             {"clockwise triangle", {{{0, 0}, {0, 1}, {1, 0}}}, 1, 0.5},
             {"square", {Square(0, 0, 1)}, 2, 1.0},
             {"clockwise square", {Reversed(Square(0, 0, 1))}, 2, 1.0},
             {"comb", {MakeComb(5)}, 18, 9.0 + 5.0},
             {"clockwise comb", {Reversed(MakeComb(5))}, 18, 14.0},
             {"clockwise hole", {outer, Reversed(hole)}, 8, 12.0},
             {"counter-clockwise hole", {outer, hole}, 8, 12.0},
             {"clockwise outer ring and hole", {Reversed(outer), hole}, 8, 12.0},
             {"two holes", {Square(0, 0, 6), Square(1, 1, 1), Square(3, 3, 2)}, 14, 36.0 - 1.0 - 4.0},
             {"repeated points", {{{0, 0}, {0, 0}, {1, 0}, {1, 1}, {1, 1}, {1, 1}, {0, 1}, {0, 0}}}, 2, 1.0},
             {"collinear points", {{{0, 0}, {0.5, 0}, {1, 0}, {1, 0.25}, {1, 1}, {0.5, 1}, {0, 1}, {0, 0.5}}}, 2, 1.0},
             {"zero-area ring", {{{0, 0}, {1, 1}, {2, 2}, {3, 3}}}, 0, 0.0},
             {"two points", {{{0, 0}, {1, 1}}}, 0, 0.0},
             {"self-touching ring", {{{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}, {0, 1}}}, -1, 2.0},
             {"hole touching the outer ring", {outer, {{0, 1}, {1, 2}, {1, 1}}}, -1, 15.5},
             {"hole outside its outer ring", {outer, Square(10, 1, 1)}, 2, 16.0},
             {"NaN in the outer ring", {{{0, 0}, {1, kNaN}, {1, 1}}, hole}, 0, 0.0},
             {"infinity in the outer ring", {{{0, 0}, {kInf, 0}, {1, 1}}}, 0, 0.0},
             {"NaN in a hole", {outer, {{1, 1}, {2, 1}, {kNaN, 2}}}, 2, 16.0},
             {"infinity in a hole", {outer, {{1, 1}, {-kInf, 1}, {2, 2}}}, 2, 16.0},
             {"no rings", {}, 0, 0.0},
             {"empty outer ring", {{}}, 0, 0.0},
             {"empty hole", {outer, {}}, 2, 16.0}}) {
        SCOPED_TRACE(c.what);
        Triangulator triangulator;
        const std::vector<uint32_t> indices = triangulator.Triangulate(c.rings);
        if (c.triangles >= 0) {
            EXPECT_EQ(indices.size(), 3u * static_cast<size_t>(c.triangles));
        }
        ExpectCovers(c.rings, indices, c.area);
    }
}

TEST(Triangulator, IndexesTheRingsAsOneListInTheirOwnOrder) {
    // The hole's points are 4..7; a reversed ring still names its points by
    // their place as given.
    const std::vector<TriangulatorRing> rings{Square(0, 0, 4), Square(1, 1, 2)};
    const std::vector<uint32_t> indices = Triangulator().Triangulate(rings);
    std::vector<bool> used(8, false);
    for (const uint32_t index : indices) used[index] = true;
    EXPECT_EQ(std::count(used.begin(), used.end(), true), 8);
}

TEST(Triangulator, EndsOnRingsThatCrossThemselves) {
    // A bow tie, a star drawn in one stroke and rings of random points: fewer
    // triangles are fine, anything out of range or a hang is not.
    std::mt19937 random(17);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::vector<std::vector<TriangulatorRing>> polygons{
        {{{0, 0}, {2, 1}, {2, 0}, {0, 1.5}}},
        {{{0, 0}, {0.6, 1.8}, {1.2, 0}, {-0.3, 1.1}, {1.5, 1.1}}},
    };
    for (int i = 0; i < 50; ++i) {
        TriangulatorRing ring(static_cast<size_t>(4 + i * 3));
        for (auto& point : ring) point = {unit(random), unit(random)};
        TriangulatorRing hole(7);
        for (auto& point : hole) point = {unit(random) * 0.5, unit(random) * 0.5};
        polygons.push_back({ring, hole});
    }
    for (size_t i = 0; i < polygons.size(); ++i) {
        SCOPED_TRACE(i);
        const std::vector<uint32_t> indices = Triangulator().Triangulate(polygons[i]);
        ASSERT_EQ(indices.size() % 3, 0u);
        for (const uint32_t index : indices) ASSERT_LT(index, PointCount(polygons[i]));
    }
}

TEST(Triangulator, FillsRandomStarShapedRingsWithHoles) {
    Triangulator triangulator; // reused: nothing of one call may reach the next
    for (uint32_t seed = 0; seed < 200; ++seed) {
        SCOPED_TRACE(seed);
        const int holes = static_cast<int>(seed % 5);
        const std::vector<TriangulatorRing> rings =
            MakeStarPolygon(8 + static_cast<int>(seed * 7 % 300), holes, 8 + static_cast<int>(seed % 13), seed,
                            seed % 2 == 0);
        const std::vector<uint32_t>& indices = triangulator.Triangulate(rings);
        EXPECT_EQ(indices.size(), 3 * (PointCount(rings) - 2 + 2 * static_cast<size_t>(holes)));
        ExpectCovers(rings, indices, PolygonArea(rings));
    }
}

TEST(Triangulator, FillsARingOfTwoHundredThousandPoints) {
    // Shallow teeth (radii 0.999..1), as a finely flattened outline has.
    const std::vector<TriangulatorRing> rings = MakeStarPolygon(200000, 0, 0, 5, true, 0.999);
    const std::vector<uint32_t> indices = Triangulator().Triangulate(rings);
    EXPECT_EQ(indices.size(), 3u * (200000 - 2));
    ExpectCovers(rings, indices, PolygonArea(rings));
}

TEST(Triangulator, ClipsTheSameWithAndWithoutThePointIndex) {
    const std::vector<TriangulatorRing> rings = MakeStarPolygon(500, 3, 40, 9);
    const std::vector<uint32_t> indexed = Triangulator(3).Triangulate(rings);
    const std::vector<uint32_t> plain = Triangulator(std::numeric_limits<size_t>::max()).Triangulate(rings);
    EXPECT_EQ(indexed.size(), plain.size());
    EXPECT_NEAR(TrianglesArea(rings, indexed), TrianglesArea(rings, plain), 1e-9);
}
