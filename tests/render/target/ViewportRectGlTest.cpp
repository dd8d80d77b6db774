#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/render/target/ViewportRect.h"

#include "support/GlEnvironment.h"

#include <gtest/gtest.h>

namespace {

PixelRect GlViewport() {
    GLint v[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, v);
    return {v[0], v[1], v[2], v[3]};
}

} // namespace

TEST(ViewportRectGl, AppliesAndReadsBackOnTheCurrentBufferAtItsScale) {
    RenderBuffer buffer;
    buffer.Create("ViewportRectGl", 100, 80, 0, 0x3);
    buffer.viewportScale = {0.5f, 0.5f};
    RenderBuffer::Current = &buffer;

    ViewportRect{0.0f, 0.0f, 1.0f, 1.0f}.Apply();
    const PixelRect whole = GlViewport();
    EXPECT_EQ(whole.width, 50);
    EXPECT_EQ(whole.height, 40);
    const ViewportRect back = GetViewportRect(false);
    EXPECT_FLOAT_EQ(back.x1, 1.0f);
    EXPECT_FLOAT_EQ(back.y1, 1.0f);

    ViewportRect{0.5f, 0.0f, 1.0f, 0.5f}.Apply(); // top right quarter
    const PixelRect quarter = GlViewport();
    EXPECT_EQ(quarter.x, 25);
    EXPECT_EQ(quarter.y, 20);
    const ViewportRect up = GetViewportRect(true);
    EXPECT_FLOAT_EQ(up.y0, 0.5f);
    EXPECT_FLOAT_EQ(up.y1, 1.0f);

    RenderBuffer::Current = nullptr;
    buffer.Release();
}
