/*
 * Checks how quadratic and cubic Bezier curves are cut into points by repeated halving. Both
 * flatten functions append to the caller's vector and leave out the start point, so consecutive
 * segments join without duplicates. The results are measured against the curves evaluated directly
 * from their polynomials.
 */
#include "nimbar/vector/shapes/CurveFlatten.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

glm::vec2 Quadratic(const glm::vec2& p0, const glm::vec2& p1, const glm::vec2& p2, float t) {
    return (1 - t) * (1 - t) * p0 + 2 * (1 - t) * t * p1 + t * t * p2;
}

glm::vec2 Cubic(const glm::vec2& p0, const glm::vec2& p1, const glm::vec2& p2, const glm::vec2& p3, float t) {
    const float s = 1 - t;
    return s * s * s * p0 + 3 * s * s * t * p1 + 3 * s * t * t * p2 + t * t * t * p3;
}

// The largest distance of a point from the densely sampled curve.
template <class Curve> float LargestDistance(const std::vector<glm::vec2>& points, Curve curve) {
    float largest = 0.0f;
    for (const glm::vec2& p : points) {
        float nearest = 1e30f;
        // The distance goes to the nearest of 4001 samples, not to the curve itself, so it can
        // come out slightly too large but never too small.
        for (int i = 0; i <= 4000; ++i) nearest = std::min(nearest, glm::length(curve(static_cast<float>(i) / 4000.0f) - p));
        largest = std::max(largest, nearest);
    }
    return largest;
}

} // namespace

TEST(CurveFlatten, AddsOnlyTheEndOfANearlyStraightCurve) {
    std::vector<glm::vec2> out;
    FlattenQuadratic({0, 0}, {5, 0.5f}, {10, 0}, out);
    FlattenCubic({10, 0}, {13, 0.2f}, {16, -0.2f}, {20, 0}, out);
    EXPECT_EQ(out, (std::vector<glm::vec2>{{10, 0}, {20, 0}}));
}

TEST(CurveFlatten, CutsABentCurveIntoPointsOnItEndingAtItsEnd) {
    const glm::vec2 a{0, 0}, b{500, 1000}, c{1000, 0}, d{1200, 800};
    std::vector<glm::vec2> quadratic;
    FlattenQuadratic(a, b, c, quadratic);
    ASSERT_GT(quadratic.size(), 8u);
    EXPECT_EQ(quadratic.back(), c);
    EXPECT_LT(LargestDistance(quadratic, [&](float t) { return Quadratic(a, b, c, t); }), 0.5f);

    std::vector<glm::vec2> cubic;
    // The control points go in as a, b, d, c so that this curve also ends at c.
    FlattenCubic(a, b, d, c, cubic);
    ASSERT_GT(cubic.size(), 8u);
    EXPECT_EQ(cubic.back(), c);
    EXPECT_LT(LargestDistance(cubic, [&](float t) { return Cubic(a, b, d, c, t); }), 0.5f);
}

TEST(CurveFlatten, StopsHalvingBelowDepth16) {
    std::vector<glm::vec2> out;
    // Starting one past the limit adds nothing, not even the end point.
    FlattenQuadratic({0, 0}, {5, 100}, {10, 0}, out, kFlattenMaxDepth + 1);
    FlattenCubic({0, 0}, {5, 100}, {5, -100}, {10, 0}, out, kFlattenMaxDepth + 1);
    EXPECT_TRUE(out.empty());
    // A curve too large to flatten in 16 halvings gives at most 2^16 points.
    FlattenQuadratic({0, 0}, {1e12f, 1e12f}, {2e12f, 0}, out);
    // The vector was still empty before this call, so the count is this curve's alone.
    EXPECT_LE(out.size(), 65536u);
}
