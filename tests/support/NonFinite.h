#pragma once
// The float values that readers, setters and drivers must catch before they
// reach a cast or a buffer size: one name each for every test that feeds them.
//   EXPECT_EQ(Clamped(kNaN), 0.0f);
//   EXPECT_FALSE(Measure({kInf, 0.0f}).bounded);
#include <limits>

inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
inline constexpr float kInf = std::numeric_limits<float>::infinity();
