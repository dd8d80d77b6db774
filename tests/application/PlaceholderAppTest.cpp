/*
 * One empty test, which passes whenever its binary builds and runs it.
 */
#include <gtest/gtest.h>
TEST(Placeholder, AppBinaryBuilds) {}
