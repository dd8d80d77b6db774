/*
 * One test without assertions: GoogleTest counts it as passed once run.
 */
#include <gtest/gtest.h>
TEST(Placeholder, GlBinaryBuilds) {}
