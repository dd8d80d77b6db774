#pragma once
// glm vectors and matrices compared component by component, each component
// that is off named in the failure.
//   ExpectNear(position, {0.0f, 0.0f, 1.0f});        // within kNearTolerance
//   ExpectNear(matrix, expected, 1e-5f);
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <gtest/gtest.h>

// Room for the float rounding of a few operations on values near 1.
inline constexpr float kNearTolerance = 1e-4f;

inline void ExpectNear(const glm::vec2& got, const glm::vec2& want, float tolerance = kNearTolerance) {
    for (int i = 0; i < 2; ++i) EXPECT_NEAR(got[i], want[i], tolerance) << "component " << i;
}

inline void ExpectNear(const glm::vec3& got, const glm::vec3& want, float tolerance = kNearTolerance) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], tolerance) << "component " << i;
}

inline void ExpectNear(const glm::mat4& got, const glm::mat4& want, float tolerance = kNearTolerance) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(got[c][r], want[c][r], tolerance) << "column " << c << " row " << r;
}
