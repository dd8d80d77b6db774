/*
 * Checks that Compose builds a matrix from pivot, scale, rotation in degrees and position, and
 * that Decompose reads those parts back. The pivot is an input to both directions. Decompose's
 * second argument decides whether the angle is kept near its previous value.
 */
#include "nimbar/core/rvTransform2D.h"

#include "support/NearChecks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

::testing::AssertionResult Near(const glm::vec2& a, const glm::vec2& b) {
    if (std::fabs(a.x - b.x) <= kNearTolerance && std::fabs(a.y - b.y) <= kNearTolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ") vs (" << b.x << ", " << b.y << ")";
}

rvTransform2D Composed(float rotation, glm::vec2 scale, glm::vec2 position, glm::vec2 pivot) {
    rvTransform2D t;
    t.rotation = rotation;
    t.scale = scale;
    t.position = position;
    t.pivot = pivot;
    t.Compose();
    return t;
}

glm::vec2 Apply(const glm::mat4& m, const glm::vec2& point) { return glm::vec2(m * glm::vec4(point, 0.0f, 1.0f)); }

} // namespace

TEST(rvTransform2D, ComposesPivotScaleRotationThenPosition) {
    const rvTransform2D t = Composed(90, {2, 3}, {3, 4}, {1, 0});
    EXPECT_TRUE(Near(Apply(t.matrix, {1, 0}), {3, 4}));
    // The offset from the pivot is (1, 0), scaled to (2, 0), turned by 90 degrees to (0, 2) and
    // moved to (3, 6).
    EXPECT_TRUE(Near(Apply(t.matrix, {2, 0}), {3, 6}));
    EXPECT_TRUE(Near(Apply(t.matrix, {1, 1}), {0, 4}));
    EXPECT_FLOAT_EQ((t.matrix * glm::vec4(0, 0, 7, 1)).z, 7.0f); // Z passes through
}

TEST(rvTransform2D, DecomposesMinusThirtyDegreesAsMinusThirty) {
    rvTransform2D t;
    t.Decompose(Composed(-30, {1, 1}, {0, 0}, {0, 0}).matrix, false);
    EXPECT_NEAR(t.rotation, -30.0f, kNearTolerance);

    // -175 and 185 degrees are the same direction. With true the result is 185, only 15 away from
    // the previous 170.
    t.rotation = 170;
    t.Decompose(Composed(-175, {1, 1}, {0, 0}, {0, 0}).matrix, true);
    EXPECT_NEAR(t.rotation, 185.0f, kNearTolerance);
}

TEST(rvTransform2D, RoundTripsRotationScaleAndPositionWithAPivot) {
    const rvTransform2D source = Composed(140, {2, 0.5f}, {3, -4}, {1, 2});
    rvTransform2D t;
    // Set before Decompose, because the position read from a matrix depends on the pivot.
    t.pivot = {1, 2};
    t.Decompose(source.matrix, false);
    EXPECT_NEAR(t.rotation, 140.0f, kNearTolerance);
    EXPECT_TRUE(Near(t.scale, {2, 0.5f}));
    EXPECT_TRUE(Near(t.position, {3, -4}));
    t.Compose();
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(t.matrix[c][r], source.matrix[c][r], kNearTolerance);
}

TEST(rvTransform2D, KeepsTheAngleWhenTheFirstColumnHasLengthZero) {
    rvTransform2D t;
    t.rotation = 25;
    // An X scale of 0 makes the first column zero, which has no direction to read an angle from,
    // so the old 25 stays.
    t.Decompose(Composed(60, {0, 1}, {1, 2}, {0, 0}).matrix, true);
    EXPECT_EQ(t.rotation, 25.0f);
    EXPECT_TRUE(Near(t.position, {1, 2}));
    t.Decompose(Composed(60, {1, 1}, {0, 0}, {0, 0}).matrix, true);
    EXPECT_NEAR(t.rotation, 60.0f, kNearTolerance);
}
