// The GL tests' own debug callback: what fails a test and what does not.
#include "support/GlEnvironment.h"

#include <gtest/gtest.h>

namespace {

void Insert(GLenum type, GLenum severity) {
    glDebugMessageInsert(GL_DEBUG_SOURCE_APPLICATION, type, 1, severity, -1, "inserted by the test");
}

} // namespace

TEST(GlEnvironment, OnlyErrorMessagesFailATest) {
    // Mesa reports compiler warnings as high-severity messages of other types,
    // and only when its shader cache misses: they must not fail a test.
    GlErrorsExpected expected;
    for (const GLenum type : {GL_DEBUG_TYPE_OTHER, GL_DEBUG_TYPE_PERFORMANCE, GL_DEBUG_TYPE_PORTABILITY,
                              GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR, GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR})
        Insert(type, GL_DEBUG_SEVERITY_HIGH);
    EXPECT_EQ(expected.Count(), 0);
    Insert(GL_DEBUG_TYPE_ERROR, GL_DEBUG_SEVERITY_MEDIUM);
    glBindFramebuffer(GL_FRAMEBUFFER, 0x7fffffff); // no such framebuffer
    EXPECT_EQ(expected.Count(), 2);
}
