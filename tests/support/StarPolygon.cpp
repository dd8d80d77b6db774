/*
 * Generates polygon rings for triangulation tests and measures areas to compare: the area a
 * polygon should cover and the area its triangles do cover. Rings are built counter-clockwise, the
 * first of a polygon being its outline and the rest its holes.
 */
#include "support/StarPolygon.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace {

// Points around (cx, cy) with radii in [rMin, rMax], one at a random angle in
// each of `count` equal sectors: no gap wider than two sectors, so with eight
// points or more no edge comes nearer the centre than rMin * cos(pi / 4).
platform::TriangulatorRing MakeStarRing(std::mt19937& random, int count, double cx, double cy, double rMin,
                                        double rMax) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    platform::TriangulatorRing ring;
    ring.reserve(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
        // Point k stays within sector k, so angles never decrease: with 8 points, k = 2 falls
        // between 90 and 135 degrees.
        const double angle = (k + unit(random)) * 2.0 * std::numbers::pi / count;
        const double radius = rMin + (rMax - rMin) * unit(random);
        ring.push_back({cx + radius * std::cos(angle), cy + radius * std::sin(angle)});
    }
    return ring;
}

double RingArea(const platform::TriangulatorRing& ring) {
    double sum = 0.0;
    // The shoelace sum starts with the closing edge, from the last point to the first.
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
        sum += ring[j].x * ring[i].y - ring[i].x * ring[j].y;
    return std::abs(sum) / 2.0;
}

} // namespace

std::vector<platform::TriangulatorRing> MakeStarPolygon(int outerPoints, int holeCount, int holePoints, uint32_t seed,
                                                        bool clockwiseHoles, double innerRadius) {
    // One generator serves all rings in turn, so changing the outline's point count also changes
    // the holes.
    std::mt19937 random(seed);
    std::vector<platform::TriangulatorRing> rings{MakeStarRing(random, outerPoints, 0.0, 0.0, innerRadius, 1.0)};
    // Four holes at most, a quarter turn apart. Their centres lie 0.25 from the origin and their
    // radii reach 0.1, so they stay apart and within 0.35 of the origin; the outline's edges have
    // to stay outside that.
    for (int h = 0; h < std::min(holeCount, 4); ++h) {
        const double angle = h * std::numbers::pi / 2.0;
        rings.push_back(MakeStarRing(random, holePoints, 0.25 * std::cos(angle), 0.25 * std::sin(angle), 0.05, 0.1));
        if (clockwiseHoles) std::reverse(rings.back().begin(), rings.back().end());
    }
    return rings;
}

platform::TriangulatorRing MakeComb(int teeth) {
    // Two teeth give (0,0), (3,0), (3,2), (2,2), (2,1), (1,1), (1,2), (0,2): a bar 3 wide and 1
    // high with two unit squares on top, area 5.
    platform::TriangulatorRing ring{{0.0, 0.0}, {2.0 * teeth - 1.0, 0.0}};
    for (int t = teeth - 1; t >= 0; --t) {
        const double x = 2.0 * t;
        ring.push_back({x + 1.0, 2.0});
        ring.push_back({x, 2.0});
        if (t > 0) {
            ring.push_back({x, 1.0});
            ring.push_back({x - 1.0, 1.0});
        }
    }
    return ring;
}

// The angle runs through nearly two laps, so from six points on the closed ring winds twice round
// the origin and has to cross itself.
platform::TriangulatorRing MakeTangledStar(int points) {
    platform::TriangulatorRing ring;
    ring.reserve(static_cast<size_t>(points));
    for (int k = 0; k < points; ++k) {
        // Half a step short of closing each lap, so the laps do not meet point on point.
        const double angle = 2.0 * std::numbers::pi * 2.0 * k / (points + 0.5);
        const double radius = k % 2 == 0 ? 1.0 : 0.6;
        ring.push_back({radius * std::cos(angle), radius * std::sin(angle)});
    }
    return ring;
}

double TrianglesArea(const std::vector<platform::TriangulatorRing>& rings, const std::vector<uint32_t>& indices) {
    std::vector<platform::TriangulatorPoint> points;
    // Indices count through all rings in order: after an outline of 8 points, index 8 is the first
    // hole's first point.
    for (const auto& ring : rings) points.insert(points.end(), ring.begin(), ring.end());
    double sum = 0.0;
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const auto &a = points[indices[i]], &b = points[indices[i + 1]], &c = points[indices[i + 2]];
        // The sum is signed: clockwise triangles count as negative, so mixed windings cancel
        // instead of adding up.
        sum += (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    }
    return sum / 2.0;
}

double PolygonArea(const std::vector<platform::TriangulatorRing>& rings) {
    double area = 0.0;
    // RingArea drops the sign, so the direction of the holes does not matter; they must lie inside
    // the outline without overlapping.
    for (size_t i = 0; i < rings.size(); ++i) area += (i == 0 ? 1.0 : -1.0) * RingArea(rings[i]);
    return area;
}
