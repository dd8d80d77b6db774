// The GL tests' own debug callback: what fails a test and what does not.
#include "support/GlEnvironment.h"

#include <gtest/gtest.h>

namespace {

// An inserted message reaches the same debug callback as the driver's own, so a test can produce a
// chosen type and severity on demand. The length of -1 tells GL that the text ends at its null.
void Insert(GLenum type, GLenum severity) {
    glDebugMessageInsert(GL_DEBUG_SOURCE_APPLICATION, type, 1, severity, -1, "inserted by the test");
}

} // namespace

TEST(GlEnvironment, OnlyErrorMessagesFailATest) {
    // Mesa reports compiler warnings as high-severity messages of other types,
    // and only when its shader cache misses: they must not fail a test.
    GlErrorsExpected expected;
    // Five messages at the highest severity leave the count at 0, so it is the type that decides
    // and not the severity.
    for (const GLenum type : {GL_DEBUG_TYPE_OTHER, GL_DEBUG_TYPE_PERFORMANCE, GL_DEBUG_TYPE_PORTABILITY,
                              GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR, GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR})
        Insert(type, GL_DEBUG_SEVERITY_HIGH);
    EXPECT_EQ(expected.Count(), 0);
    // The reverse case: an error counts even at medium severity. With the driver's own error from
    // the bind below, the count comes to 2.
    Insert(GL_DEBUG_TYPE_ERROR, GL_DEBUG_SEVERITY_MEDIUM);
    glBindFramebuffer(GL_FRAMEBUFFER, 0x7fffffff); // no such framebuffer
    EXPECT_EQ(expected.Count(), 2);
}

// What the program resets before every test (also when shuffled).
TEST(GlEnvironment, ResetGlStatePutsBackEveryStateTestsChange) {
    // The target lives to the end of the test, so the later check for framebuffer 0 cannot be met
    // by its destructor.
    TestTarget target(64, 64);
    glViewport(1, 2, 3, 4);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, 2, 0x0F);
    glStencilMask(0);
    glStencilOp(GL_ZERO, GL_REPLACE, GL_INCR);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Red and blue go off while green and alpha stay on; the check after the reset wants all four
    // on.
    glColorMask(GL_FALSE, GL_TRUE, GL_FALSE, GL_TRUE);
    glEnable(GL_CULL_FACE);
    glEnable(GL_SCISSOR_TEST);
    glScissor(1, 1, 2, 2);
    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    glClearColor(1.0f, 0.5f, 0.25f, 1.0f);
    glClearDepth(0.5);
    glClearStencil(3);
    {
        // The inner scope ends the expectation before the reset runs, so it does not cover errors
        // that ResetGlState itself would raise.
        GlErrorsExpected expected;
        glBindFramebuffer(GL_FRAMEBUFFER, 0x7fffffff); // no such framebuffer: an error left in the flag
    }

    ResetGlState();
    // The flag keeps an error until someone reads it, so no error here means that the reset has
    // taken the one left above.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const auto get = [](GLenum name) {
        GLint value = -1;
        glGetIntegerv(name, &value);
        return value;
    };
    for (const GLenum capability :
         {GL_STENCIL_TEST, GL_DEPTH_TEST, GL_BLEND, GL_CULL_FACE, GL_SCISSOR_TEST, GL_TEXTURE_CUBE_MAP_SEAMLESS})
        EXPECT_FALSE(glIsEnabled(capability)) << std::hex << capability;
    EXPECT_EQ(get(GL_DRAW_FRAMEBUFFER_BINDING), 0);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], 256) << "the shared window's width";
    EXPECT_EQ(viewport[3], 256);
    EXPECT_EQ(get(GL_STENCIL_FUNC), GL_ALWAYS);
    EXPECT_EQ(get(GL_STENCIL_REF), 0);
    // The initial masks are all ones; only the low eight bits, those of an 8-bit stencil, are
    // compared.
    EXPECT_EQ(get(GL_STENCIL_VALUE_MASK) & 0xFF, 0xFF);
    EXPECT_EQ(get(GL_STENCIL_WRITEMASK) & 0xFF, 0xFF);
    for (const GLenum op : {GL_STENCIL_FAIL, GL_STENCIL_PASS_DEPTH_FAIL, GL_STENCIL_PASS_DEPTH_PASS})
        EXPECT_EQ(get(op), GL_KEEP);
    EXPECT_EQ(get(GL_DEPTH_WRITEMASK), GL_TRUE);
    EXPECT_EQ(get(GL_DEPTH_FUNC), GL_LESS);
    EXPECT_EQ(get(GL_BLEND_SRC_RGB), GL_ONE);
    EXPECT_EQ(get(GL_BLEND_DST_RGB), GL_ZERO);
    GLboolean colourMask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
    for (const GLboolean channel : colourMask) EXPECT_TRUE(channel);
    // Starting from -1 keeps a query that writes nothing from passing for a clear colour of 0 or a
    // clear depth of 1.
    GLfloat clearColour[4] = {-1, -1, -1, -1}, clearDepth = -1;
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &clearDepth);
    for (const GLfloat channel : clearColour) EXPECT_EQ(channel, 0.0f);
    EXPECT_EQ(clearDepth, 1.0f);
    EXPECT_EQ(get(GL_STENCIL_CLEAR_VALUE), 0);
}
