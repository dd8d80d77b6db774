/*
 * Feeds polygons, given as an outer ring followed by its holes, to the triangulator and checks the
 * index lists it returns. Well-formed shapes must give an exact number of triangles and the
 * polygon's area, while tangled ones need only end with indices in range. The helpers build rings
 * of known or random shape and judge the result by orientation, by area and, for the strictest
 * tests, by whether each triangle's middle lies inside. Random input comes from fixed seeds, and
 * the work budget is tested by sharing one budget between two calls.
 */
#include "platform/Triangulator.h"

#include "support/StarPolygon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

using platform::Triangulator;
using platform::TriangulatorRing;

namespace {

constexpr double kNaNDouble = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfDouble = std::numeric_limits<double>::infinity();

// Counts the points of all rings, also those the triangulator leaves out, because indices refer to
// the rings as given.
size_t PointCount(const std::vector<TriangulatorRing>& rings) {
    size_t count = 0;
    for (const auto& ring : rings) count += ring.size();
    return count;
}

// Takes the ring by value, so the caller's copy keeps its order; the result has the opposite
// winding.
TriangulatorRing Reversed(TriangulatorRing ring) {
    std::reverse(ring.begin(), ring.end());
    return ring;
}

// Counter-clockwise with y pointing up, starting at (x0, y0). Used as a hole it therefore has the
// same winding as its outer ring, which the triangulator must cope with.
TriangulatorRing Square(double x0, double y0, double size) {
    return {{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}};
}

// Every index points into the rings, every triangle is counter-clockwise or
// flat, and the triangles add up to `area` (relative 1e-6).
void ExpectCovers(const std::vector<TriangulatorRing>& rings, const std::vector<uint32_t>& indices, double area) {
    ASSERT_EQ(indices.size() % 3, 0u);
    const size_t count = PointCount(rings);
    // Has to pass before the lookups below, which use the indices unchecked.
    for (const uint32_t index : indices) ASSERT_LT(index, count);
    std::vector<platform::TriangulatorPoint> points;
    // Strings the rings together in the order given, the same numbering the indices use.
    for (const auto& ring : rings) points.insert(points.end(), ring.begin(), ring.end());
    for (size_t i = 0; i < indices.size(); i += 3) {
        const auto &a = points[indices[i]], &b = points[indices[i + 1]], &c = points[indices[i + 2]];
        // The cross product is twice the signed area: positive for counter-clockwise, zero for
        // flat. A NaN corner fails as well, since comparing with NaN is false.
        EXPECT_GE((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x), 0.0) << "triangle " << i / 3;
    }
    // For areas below 1 the tolerance stays at 1e-6, so an expected area of 0 can still be
    // compared.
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
    // A polygon with n corners and h holes takes n - 2 + 2h triangles: the square with one hole
    // has 8 - 2 + 2 = 8, the one with two holes 12 - 2 + 4 = 14. Repeated and collinear points do
    // not count as corners, so both of those rings come down to a square with 2 triangles. A bad
    // outer ring yields nothing, whereas a bad, empty or outlying hole is left out and the outer
    // ring is filled without it.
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
             {"NaN in the outer ring", {{{0, 0}, {1, kNaNDouble}, {1, 1}}, hole}, 0, 0.0},
             {"infinity in the outer ring", {{{0, 0}, {kInfDouble, 0}, {1, 1}}}, 0, 0.0},
             {"NaN in a hole", {outer, {{1, 1}, {2, 1}, {kNaNDouble, 2}}}, 2, 16.0},
             {"infinity in a hole", {outer, {{1, 1}, {-kInfDouble, 1}, {2, 2}}}, 2, 16.0},
             {"no rings", {}, 0, 0.0},
             {"empty outer ring", {{}}, 0, 0.0},
             {"empty hole", {outer, {}}, 2, 16.0}}) {
        SCOPED_TRACE(c.what);
        Triangulator triangulator;
        const std::vector<uint32_t> indices = triangulator.Triangulate(c.rings);
        // The count is left open where a ring touches itself or its hole; the area must still
        // match.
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
    // No corner of the two squares is redundant, so each of the eight must occur in some triangle.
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
        // Ring sizes run from 4 to 151 points; the hole's coordinates are halved, so it lies
        // around the middle of the tangle.
        TriangulatorRing ring(static_cast<size_t>(4 + i * 3));
        for (auto& point : ring) point = {unit(random), unit(random)};
        TriangulatorRing hole(7);
        for (auto& point : hole) point = {unit(random) * 0.5, unit(random) * 0.5};
        polygons.push_back({ring, hole});
    }
    for (size_t i = 0; i < polygons.size(); ++i) {
        // Indices 0 and 1 are the two drawn shapes; from 2 on it is the random polygon made in
        // round i - 2.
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
        // Cycles through 0 to 4 holes, while the other arguments vary ring size, hole size and the
        // final flag with the seed.
        const int holes = static_cast<int>(seed % 5);
        const std::vector<TriangulatorRing> rings =
            MakeStarPolygon(8 + static_cast<int>(seed * 7 % 300), holes, 8 + static_cast<int>(seed % 13), seed,
                            seed % 2 == 0);
        // The list is read only before the next call on the same triangulator, so it does not
        // matter whether that call reuses the storage.
        const std::vector<uint32_t>& indices = triangulator.Triangulate(rings);
        // Joining a hole to the outer ring repeats two corners, so each hole adds two triangles
        // beyond its own points.
        EXPECT_EQ(indices.size(), 3 * (PointCount(rings) - 2 + 2 * static_cast<size_t>(holes)));
        ExpectCovers(rings, indices, PolygonArea(rings));
    }
}

TEST(Triangulator, FillsARingOfTwoHundredThousandPoints) {
    // Shallow teeth (radii 0.999..1), as a finely flattened outline has.
    const std::vector<TriangulatorRing> rings = MakeStarPolygon(200000, 0, 0, 5, true, 0.999);
    const std::vector<uint32_t> indices = Triangulator().Triangulate(rings);
    // The exact count shows that no shallow tooth was dropped as collinear.
    EXPECT_EQ(indices.size(), 3u * (200000 - 2));
    ExpectCovers(rings, indices, PolygonArea(rings));
}

TEST(Triangulator, ClipsTheSameWithAndWithoutThePointIndex) {
    const std::vector<TriangulatorRing> rings = MakeStarPolygon(500, 3, 40, 9);
    // The constructor's number is the ring size from which the point index is used: 3 turns it on
    // for any polygon, the largest size_t turns it off.
    const std::vector<uint32_t> indexed = Triangulator(3).Triangulate(rings);
    const std::vector<uint32_t> plain = Triangulator(std::numeric_limits<size_t>::max()).Triangulate(rings);
    // Only the number of indices and the total area are compared, not the triangles themselves.
    EXPECT_EQ(indexed.size(), plain.size());
    EXPECT_NEAR(TrianglesArea(rings, indexed), TrianglesArea(rings, plain), 1e-9);
}

namespace {

// True only for a proper crossing, where each segment has the other's ends strictly on opposite
// sides. For (0,0)-(2,2) and (0,2)-(2,0) the sides are 4 and -4, then -4 and 4, so both products
// are -16. Segments that merely touch, or lie on one line, give a product of 0 and do not count.
bool SegmentsCross(const platform::TriangulatorPoint& a, const platform::TriangulatorPoint& b,
                   const platform::TriangulatorPoint& c, const platform::TriangulatorPoint& d) {
    const auto side = [](const platform::TriangulatorPoint& u, const platform::TriangulatorPoint& v,
                         const platform::TriangulatorPoint& w) {
        return (v.x - u.x) * (w.y - u.y) - (v.y - u.y) * (w.x - u.x);
    };
    return side(a, b, c) * side(a, b, d) < 0.0 && side(c, d, a) * side(c, d, b) < 0.0;
}

// A simple polygon through `count` random points: a random order untangled
// by reversing the stretch between two crossing edges until none cross
// (each reversal shortens the ring, so this ends).
TriangulatorRing RandomSimpleRing(std::mt19937& random, int count) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    TriangulatorRing ring(static_cast<size_t>(count));
    for (auto& point : ring) point = {unit(random), unit(random)};
    const auto n = ring.size();
    // Starts over after any reversal, because the two new edges may cross edges that were already
    // compared.
    for (bool crossed = true; crossed;) {
        crossed = false;
        for (size_t i = 0; i < n; ++i) {
            // Edge i runs from point i to i + 1. Its neighbour i + 1 is skipped because the two
            // share a point. Since j stays below n, i + 1 never runs past the end.
            for (size_t j = i + 2; j < n; ++j) {
                // The closing edge from the last point to point 0 is also a neighbour of edge 0.
                if (i == 0 && j == n - 1) continue;
                if (!SegmentsCross(ring[i], ring[i + 1], ring[j], ring[(j + 1) % n])) continue;
                // Reverses points i + 1 to j. With i = 0 and j = 2 the order 0 1 2 3 becomes 0 2 1
                // 3: edges 0-1 and 2-3 give way to 0-2 and 1-3.
                std::reverse(ring.begin() + static_cast<ptrdiff_t>(i) + 1, ring.begin() + static_cast<ptrdiff_t>(j) + 1);
                crossed = true;
            }
        }
    }
    return ring;
}

// A ring that goes up and down in x order: every other point on a random
// upper chain, then back along a lower one, with long thin triangles to cut.
TriangulatorRing RandomMonotoneRing(std::mt19937& random, int count) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    TriangulatorRing lower, upper;
    for (int k = 0; k < count / 2; ++k) {
        // Point k has its x between k and k + 0.5, so x rises along each chain. The lower chain
        // stays at or below y = 0 and the upper at or above it, which keeps them from crossing.
        lower.push_back({k + 0.5 * unit(random), -unit(random)});
        upper.push_back({k + 0.5 * unit(random), unit(random)});
    }
    TriangulatorRing ring = lower;
    // The upper chain is appended from right to left, which closes the ring counter-clockwise. An
    // odd count gives one point fewer than asked.
    ring.insert(ring.end(), upper.rbegin(), upper.rend());
    return ring;
}

// Counts the edges crossed by a ray from p to the right, over all rings together; an odd number
// means inside. In a 4 by 4 square with a 2 by 2 hole at (1,1), the point (2,2) crosses the sides
// at x = 3 and x = 4, so it is outside.
bool InsideRings(const std::vector<TriangulatorRing>& rings, const platform::TriangulatorPoint& p) {
    bool inside = false;
    for (const TriangulatorRing& ring : rings) {
        for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
            const auto &a = ring[j], &b = ring[i];
            // Comparing with > at both ends counts a corner at the ray's height once and skips
            // horizontal edges, so the division never has a zero divisor.
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
        }
    }
    return inside;
}

// The triangles cover the polygon's area, and the middle of every triangle
// lies inside the polygon: none reaches outside or into a hole.
void ExpectFillsExactly(const std::vector<TriangulatorRing>& rings, const std::vector<uint32_t>& indices) {
    // Area alone would accept an overlap that makes up for a gap elsewhere, hence the test of the
    // middles below.
    ExpectCovers(rings, indices, PolygonArea(rings));
    std::vector<platform::TriangulatorPoint> points;
    for (const auto& ring : rings) points.insert(points.end(), ring.begin(), ring.end());
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const auto &a = points[indices[i]], &b = points[indices[i + 1]], &c = points[indices[i + 2]];
        // The value compared is twice the triangle's area.
        if ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) < 1e-12) continue; // too thin to place a point in
        const platform::TriangulatorPoint middle{(a.x + b.x + c.x) / 3.0, (a.y + b.y + c.y) / 3.0};
        ASSERT_TRUE(InsideRings(rings, middle)) << "triangle " << i / 3 << " lies outside";
    }
}

} // namespace

TEST(Triangulator, FillsRandomSimplePolygonsExactlyWithAndWithoutTheIndex) {
    std::mt19937 random(2024);
    for (int round = 0; round < 60; ++round) {
        const int count = 5 + round * 5;
        SCOPED_TRACE(count);
        // Even rounds untangle at most 120 points, as every pass there compares all pairs of
        // edges. Odd rounds make monotone rings of 40 to 1200 points. The trace shows `count`, not
        // the ring's real size: 10 stands for a ring of 40.
        const std::vector<TriangulatorRing> rings{round % 2 == 0 ? RandomSimpleRing(random, std::min(count, 120))
                                                                 : RandomMonotoneRing(random, count * 4)};
        for (const size_t indexFrom : {size_t{3}, std::numeric_limits<size_t>::max()}) {
            SCOPED_TRACE(indexFrom);
            Triangulator triangulator(indexFrom);
            const std::vector<uint32_t>& indices = triangulator.Triangulate(rings);
            // Random points are practically never collinear or equal, so all of them are expected
            // as corners.
            EXPECT_EQ(indices.size(), 3 * (PointCount(rings) - 2));
            ExpectFillsExactly(rings, indices);
        }
    }
}

TEST(Triangulator, FillsAPlateWithManyHolesExactly) {
    // Enough holes to join them through the edge grid, rows offset so some
    // bridges run past other holes; the plate reaches far to the left, so
    // the first holes' bridges cross many empty cells.
    std::mt19937 random(5);
    std::uniform_real_distribution<double> jitter(-0.1, 0.1);
    // Gives 4, 49 and 400 holes.
    for (const int side : {2, 7, 20}) {
        SCOPED_TRACE(side);
        std::vector<TriangulatorRing> rings{{{-3.0 * side, 0}, {1.0 * side, 0}, {1.0 * side, 1.0 * side}, {-3.0 * side, 1.0 * side}}};
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                TriangulatorRing hole;
                for (int k = 0; k < 6; ++k) {
                    const double angle = -k * std::numbers::pi / 3.0; // clockwise
                    // Each hole stays within its own unit cell: the centre is at 0.5, or 0.65 in
                    // odd rows, and radius plus jitter reach at most 0.28. The x offsets thus run
                    // from 0.22 to 0.93, so holes touch neither each other nor the plate's edge.
                    hole.push_back({x + 0.5 + 0.5 * (y % 2) * 0.3 + 0.25 * std::cos(angle) + jitter(random) * 0.3,
                                    y + 0.5 + 0.25 * std::sin(angle)});
                }
                rings.push_back(hole);
            }
        }
        const std::vector<uint32_t> indices = Triangulator().Triangulate(rings);
        // Ring 0 is the plate, so there are rings.size() - 1 holes. For side 20 that is 2404
        // points and 2404 - 2 + 800 = 3202 triangles.
        EXPECT_EQ(indices.size(), 3 * (PointCount(rings) - 2 + 2 * (rings.size() - 1)));
        ExpectFillsExactly(rings, indices);
    }
}

TEST(Triangulator, SpendsTheCallersBudgetAndStopsWhenItIsGone) {
    const std::vector<TriangulatorRing> tangle{MakeTangledStar(2000)};
    const std::vector<TriangulatorRing> square{Square(0, 0, 1)};
    Triangulator triangulator;
    platform::TriangulatorBudget budget{int64_t{1} << 40};
    triangulator.Triangulate(tangle, &budget);
    // The triangulator counts `work` down, so the difference is the cost of this one call. The
    // cases below rely on the same input costing the same again.
    const int64_t spent = (int64_t{1} << 40) - budget.work;
    EXPECT_GT(spent, 0);
    // n log n for its points: far below the square law of trying every diagonal.
    EXPECT_LT(spent, Triangulator::kWorkPerPointLog * 2016 * 16);

    struct Case {
        int64_t budget;
        size_t squareIndices;
    };
    // Half the cost runs out during the tangle and leaves nothing for the square; zero and
    // negative budgets are gone from the start. Twice the cost leaves as much again after the
    // tangle, enough for the square's two triangles, or 6 indices. As the triangulator is reused,
    // that last case also shows that it recovers from calls that were cut short.
    for (const Case& c : std::initializer_list<Case>{{spent / 2, 0}, {0, 0}, {-5, 0}, {spent * 2, 6}}) {
        SCOPED_TRACE(c.budget);
        // One budget object goes through both calls, so what the tangle spends is missing for the
        // square.
        platform::TriangulatorBudget shared{c.budget};
        triangulator.Triangulate(tangle, &shared);
        EXPECT_EQ(triangulator.Triangulate(square, &shared).size(), c.squareIndices);
    }
}

TEST(Triangulator, FillsLargeCombsAndEndsOnTangledStars) {
    const std::vector<TriangulatorRing> comb{MakeComb(4096)};
    const std::vector<uint32_t> indices = Triangulator().Triangulate(comb);
    EXPECT_EQ(indices.size(), 3 * (PointCount(comb) - 2));
    ExpectCovers(comb, indices, PolygonArea(comb));

    const std::vector<TriangulatorRing> tangle{MakeTangledStar(16384)};
    const std::vector<uint32_t> tangled = Triangulator().Triangulate(tangle);
    // A tangled star has no fixed number of triangles here, so only the index range is checked.
    for (const uint32_t index : tangled) ASSERT_LT(index, PointCount(tangle));
}
