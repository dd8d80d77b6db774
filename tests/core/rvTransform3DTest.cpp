#include "nimbar/core/rvTransform3D.h"

#include "support/NearChecks.h"

#include <glm/ext/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>

namespace {

::testing::AssertionResult Near(const glm::vec3& a, const glm::vec3& b, float tolerance = kNearTolerance) {
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(a[i] - b[i]) <= tolerance))
            return ::testing::AssertionFailure()
                   << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y << ", " << b.z << ")";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Near(const glm::mat4& a, const glm::mat4& b) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!(std::fabs(a[c][r] - b[c][r]) <= kNearTolerance))
                return ::testing::AssertionFailure() << "element [" << c << "][" << r << "]: " << a[c][r] << " vs "
                                                     << b[c][r];
    return ::testing::AssertionSuccess();
}

glm::vec3 Apply(const glm::mat4& m, const glm::vec3& point) { return glm::vec3(m * glm::vec4(point, 1.0f)); }

rvTransform3D Composed(glm::vec3 position, glm::vec3 rotation, glm::vec3 scale, glm::vec3 pivot) {
    rvTransform3D t;
    t.position = position;
    t.rotation = rotation;
    t.scale = scale;
    t.pivot = pivot;
    t.Compose();
    return t;
}

// The rotation that X-Y-Z angles (degrees) describe: Rx Ry Rz.
glm::mat4 RotationXYZ(const glm::vec3& degrees) {
    glm::mat4 m = glm::rotate(glm::mat4(1.0f), glm::radians(degrees.x), glm::vec3(1, 0, 0));
    m = glm::rotate(m, glm::radians(degrees.y), glm::vec3(0, 1, 0));
    return glm::rotate(m, glm::radians(degrees.z), glm::vec3(0, 0, 1));
}

} // namespace

TEST(rvTransform3D, ComposesPivotScaleYXZRotationThenPosition) {
    struct Case {
        glm::vec3 rotation, scale, pivot, position, point, out;
    };
    for (const Case& c : std::initializer_list<Case>{
             // the pivot lands on the position; one unit beyond it is scaled and turned
             {{0, 0, 90}, glm::vec3(2), {1, 0, 0}, {3, 4, 5}, {1, 0, 0}, {3, 4, 5}},
             {{0, 0, 90}, glm::vec3(2), {1, 0, 0}, {3, 4, 5}, {2, 0, 0}, {3, 6, 5}},
             // Y turns before X: +X goes to -Z, then to +Y (X first would give -Z)
             {{90, 90, 0}, glm::vec3(1), {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
             // X turns before Z: +X stays, then goes to +Y (Z first would give +Z)
             {{90, 0, 90}, glm::vec3(1), {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
             // scale before rotation: the X scale stretches what becomes Y
             {{0, 0, 90}, {3, 1, 1}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 3, 0}},
         }) {
        const rvTransform3D t = Composed(c.position, c.rotation, c.scale, c.pivot);
        EXPECT_TRUE(Near(Apply(t.matrix, c.point), c.out));
    }
}

TEST(rvTransform3D, DecomposesASingleAxisRotationIntoThatAngleAlone) {
    // atan2 gives Y within +-90 degrees, so Y angles stay inside it.
    for (const glm::vec3& rotation : {glm::vec3(30, 0, 0), glm::vec3(-120, 0, 0), glm::vec3(170, 0, 0),
                                      glm::vec3(0, 60, 0), glm::vec3(0, -45, 0), glm::vec3(0, 0, 30),
                                      glm::vec3(0, 0, -150)}) {
        SCOPED_TRACE(testing::Message() << rotation.x << " " << rotation.y << " " << rotation.z);
        const rvTransform3D source = Composed({1, -2, 3}, rotation, {2, 3, 4}, {0, 0, 0});
        rvTransform3D t;
        t.Decompose(source.matrix, false);
        EXPECT_EQ(t.matrix, source.matrix);
        EXPECT_TRUE(Near(t.position, {1, -2, 3}));
        EXPECT_TRUE(Near(t.scale, {2, 3, 4}));
        EXPECT_TRUE(Near(t.rotation, rotation));
        t.Compose();
        EXPECT_TRUE(Near(t.matrix, source.matrix));
    }
}

TEST(rvTransform3D, DecomposesSeveralAxesIntoTheXYZAnglesOfTheSameRotation) {
    const glm::vec3 composedAngles(30, 40, 50);
    const rvTransform3D source = Composed({0, 0, 0}, composedAngles, glm::vec3(1), {0, 0, 0});
    rvTransform3D t;
    t.Decompose(source.matrix, false);
    // Composed Z-X-Y, read back as X-Y-Z: other numbers for the same rotation.
    EXPECT_FALSE(Near(t.rotation, composedAngles, 1.0f));
    EXPECT_TRUE(Near(RotationXYZ(t.rotation), source.matrix));
}

TEST(rvTransform3D, KeepsEachAngleWithinHalfATurnOfItsPreviousValue) {
    const glm::mat4 m = Composed({0, 0, 0}, {-175, 0, 0}, glm::vec3(1), {0, 0, 0}).matrix;
    rvTransform3D t;
    t.rotation = {170, 0, 0};
    t.Decompose(m, true);
    EXPECT_TRUE(Near(t.rotation, {185, 0, 0}));

    t.rotation = {170, 0, 0};
    t.Decompose(m, false);
    EXPECT_TRUE(Near(t.rotation, {-175, 0, 0}));
}

TEST(rvTransform3D, RoundTripsThePositionWithRotationScaleAndPivot) {
    const glm::vec3 position(4, 5, 6), scale(2, 0.5f, 1.5f), pivot(1, -2, 3);
    const rvTransform3D source = Composed(position, {20, -35, 70}, scale, pivot);
    rvTransform3D t;
    t.pivot = pivot;
    t.Decompose(source.matrix, false);
    EXPECT_TRUE(Near(t.position, position));
    EXPECT_TRUE(Near(t.scale, scale));
    EXPECT_TRUE(Near(RotationXYZ(t.rotation), Composed({0, 0, 0}, {20, -35, 70}, glm::vec3(1), {0, 0, 0}).matrix));

    // A single axis recomposes to the very matrix, the pivot included.
    const rvTransform3D single = Composed(position, {0, 0, 120}, scale, pivot);
    t.Decompose(single.matrix, false);
    t.Compose();
    EXPECT_TRUE(Near(t.matrix, single.matrix));
}

TEST(rvTransform3D, KeepsTheAnglesWhenAColumnHasLengthZero) {
    rvTransform3D t;
    for (const glm::vec3& scale : {glm::vec3(0, 1, 1), glm::vec3(1, 0, 1), glm::vec3(1, 1, 0), glm::vec3(0)}) {
        SCOPED_TRACE(testing::Message() << scale.x << " " << scale.y << " " << scale.z);
        t.rotation = {10, 20, 30};
        t.Decompose(Composed({1, 2, 3}, {0, 0, 45}, scale, {0, 0, 0}).matrix, true);
        EXPECT_EQ(t.rotation, glm::vec3(10, 20, 30));
        EXPECT_TRUE(Near(t.scale, scale));
        EXPECT_TRUE(Near(t.position, {1, 2, 3}));
    }
    glm::mat4 poisoned(1.0f);
    poisoned[0][0] = NAN;
    t.Decompose(poisoned, true);
    EXPECT_EQ(t.rotation, glm::vec3(10, 20, 30));

    // The next matrix with a direction is read as usual: nothing stuck at NaN.
    t.Decompose(Composed({0, 0, 0}, {0, 0, 45}, glm::vec3(1), {0, 0, 0}).matrix, true);
    EXPECT_TRUE(Near(t.rotation, {0, 0, 45}));
}
