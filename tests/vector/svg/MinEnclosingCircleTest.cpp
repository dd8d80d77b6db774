/*
 * Checks MinEnclosingCircle in two forms: one takes double points and fills x, y and r, the other
 * reads a shape group and stores its result in group.circle. Builders make rectangles and rings
 * whose smallest circle is known in closed form, and the first two tests compare centre and radius
 * to it within a tolerance. Containment is checked without tolerance, so a radius one rounding
 * step short fails.
 */
#include "nimbar/vector/svg/nanoSVGBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

using glm::dvec2;

struct Circle {
    double x, y, r;
};

Circle Smallest(const std::vector<dvec2>& points) {
    Circle c{};
    MinEnclosingCircle(points, c.x, c.y, c.r);
    return c;
}


// `count` points on a circle, the first at `phase`, evenly spread.
std::vector<dvec2> OnCircle(dvec2 centre, double radius, int count, double phase) {
    std::vector<dvec2> points;
    for (int i = 0; i < count; ++i) {
        // Dividing by count keeps the last point one step short of the first: count 4 and phase 0
        // give 0, 90, 180 and 270 degrees.
        const double a = phase + 2.0 * std::numbers::pi * i / count;
        points.push_back(centre + radius * dvec2(std::cos(a), std::sin(a)));
    }
    return points;
}

std::vector<dvec2> Rectangle(dvec2 centre, double halfWidth, double halfHeight, double angle) {
    // u and v are perpendicular unit vectors, so at any angle each corner lies sqrt(halfWidth² +
    // halfHeight²) from the centre: 3 and 4 give 5.
    const dvec2 u(std::cos(angle), std::sin(angle)), v(-std::sin(angle), std::cos(angle));
    return {centre + halfWidth * u + halfHeight * v, centre - halfWidth * u + halfHeight * v,
            centre - halfWidth * u - halfHeight * v, centre + halfWidth * u - halfHeight * v};
}

void ExpectCircle(const std::vector<dvec2>& points, Circle expected, double tolerance) {
    const Circle c = Smallest(points);
    EXPECT_NEAR(c.x, expected.x, tolerance);
    EXPECT_NEAR(c.y, expected.y, tolerance);
    EXPECT_NEAR(c.r, expected.r, tolerance);
    for (const dvec2& p : points) {
        // The expected circle is that of the finite points, and a NaN distance would fail the
        // comparison.
        if (std::isfinite(p.x) && std::isfinite(p.y)) {
            EXPECT_LE(glm::distance(dvec2(c.x, c.y), p), c.r);
        }
    }
}

} // namespace

TEST(MinEnclosingCircle, FindsTheExactCircleOfKnownSets) {
    struct Case {
        const char* name;
        std::vector<dvec2> points;
        Circle circle;
    };
    std::vector<dvec2> coCircular = OnCircle({3, -2}, 7, 1000, 0.3);
    std::vector<dvec2> duplicates = {{1, 1}, {1, 1}, {3, 1}, {3, 1}, {1, 1}, {2, 1}, {3, 1}};
    // The triangle is obtuse at (2, 1), so its longest side is the diameter and r is 2; the circle
    // through all three corners would have r 2.5. Sets without a finite point expect zeros.
    for (const Case& c : std::initializer_list<Case>{
             {"triangle", {{0, 0}, {4, 0}, {2, 1}}, {2, 0, 2}},
             {"one point", {{5, 6}}, {5, 6, 0}},
             {"axis-aligned rectangle", Rectangle({10, 20}, 3, 4, 0), {10, 20, 5}},
             {"rotated rectangle", Rectangle({-1, 2}, 6, 8, 0.7), {-1, 2, 10}},
             {"rotated circle", OnCircle({1, 1}, 2, 12, 0.123), {1, 1, 2}},
             {"1,000 co-circular points", coCircular, {3, -2, 7}},
             {"duplicates", duplicates, {2, 1, 1}},
             {"collinear", {{0, 0}, {1, 0}, {5, 0}, {2, 0}}, {2.5, 0, 2.5}},
             {"a NaN first point", {{NAN, 0}, {0, 0}, {2, 0}}, {1, 0, 1}},
             {"infinities", {{0, 0}, {INFINITY, 1}, {2, 0}, {1, -INFINITY}}, {1, 0, 1}},
             {"empty", {}, {0, 0, 0}},
             {"only NaN", {{NAN, NAN}}, {0, 0, 0}},
         }) {
        SCOPED_TRACE(c.name);
        // Relative above radius 1, absolute below it, so that a radius of 0 still leaves some
        // tolerance.
        ExpectCircle(c.points, c.circle, 1e-9 * std::fmax(1.0, c.circle.r));
    }
}

TEST(MinEnclosingCircle, EnclosesTenThousandRandomRectanglesAndCircles) {
    std::mt19937 random(20261213);
    std::uniform_real_distribution<double> position(-1000, 1000), size(0.001, 500), angle(0, 2 * std::numbers::pi);
    for (int i = 0; i < 10000; ++i) {
        const dvec2 centre(position(random), position(random));
        const double a = size(random), b = size(random);
        std::vector<dvec2> points;
        Circle expected{centre.x, centre.y, 0};
        switch (i % 3) {
        case 0: // axis-aligned: four co-circular corners
            points = Rectangle(centre, a, b, 0);
            expected.r = std::sqrt(a * a + b * b);
            break;
        case 1:
            points = Rectangle(centre, a, b, angle(random));
            expected.r = std::sqrt(a * a + b * b);
            break;
        default: { // points around a whole circle, plus some inside
            // From 3 to 19 evenly spread points surround the centre, so no circle smaller than a
            // holds them; the five at half the radius must not change it.
            points = OnCircle(centre, a, 3 + i % 17, angle(random));
            for (int k = 0; k < 5; ++k) points.push_back(centre + 0.5 * a * dvec2(std::cos(k), std::sin(k)));
            expected.r = a;
        }
        }
        std::shuffle(points.begin(), points.end(), random);
        const Circle c = Smallest(points);
        // Rounding grows with the coordinates too: a tiny circle 1000 away from the origin gets
        // 1e-6, not 1e-9.
        const double tolerance = 1e-9 * std::fmax(1.0, expected.r + glm::length(centre));
        ASSERT_NEAR(c.r, expected.r, tolerance) << "set " << i;
        ASSERT_NEAR(c.x, expected.x, tolerance) << "set " << i;
        ASSERT_NEAR(c.y, expected.y, tolerance) << "set " << i;
        for (const dvec2& p : points) ASSERT_LE(glm::distance(dvec2(c.x, c.y), p), c.r) << "set " << i;
    }
}

TEST(MinEnclosingCircle, StoresAGroupCircleThatStillEncloses) {
    SvgShape shape;
    SvgPath* path = new SvgPath();
    path->points = {{0.1f, 0.7f}, {1e4f + 0.3f, 0.2f}, {5e3f, 3e3f}, {7e3f, -2e3f}};
    shape.paths = path;
    SvgPath* marker = new SvgPath(); // one point: left out
    marker->points = {{1e6f, 1e6f}};
    path->next = marker;
    SvgShapeGroup group;
    group.shapes.push_back(&shape);
    MinEnclosingCircle(group);
    const glm::dvec2 centre(group.circle[0], group.circle[1]);
    for (const SvgPoint& p : path->points) EXPECT_LE(glm::distance(centre, dvec2(p.x, p.y)), group.circle[2]);
    // The four points need a radius of about 5,000. Counting the marker at (1e6, 1e6) would push
    // it past 700,000.
    EXPECT_LT(group.circle[2], 1e5f);
    delete marker;
    delete path;
}
