/*
 * Applies normalized rectangles to the GL viewport and reads them back through the current render
 * buffer, whose size times viewportScale gives the picture: 100 x 80 at 0.5 is 50 x 40.
 */
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/render/target/ViewportRect.h"

#include "support/GlEnvironment.h"
#include "support/GlReadBack.h"

#include <gtest/gtest.h>

#include <array>

TEST(ViewportRectGl, AppliesAndReadsBackOnTheCurrentBufferAtItsScale) {
    RenderBuffer buffer;
    buffer.Create("ViewportRectGl", 100, 80, 0, 0x3);
    buffer.viewportScale = {0.5f, 0.5f};
    RenderBuffer::Current = &buffer;

    ViewportRect{0.0f, 0.0f, 1.0f, 1.0f}.Apply();
    const std::array<GLint, 4> whole = GlViewport(); // x, y, width, height
    EXPECT_EQ(whole[2], 50);
    EXPECT_EQ(whole[3], 40);
    const ViewportRect back = GetViewportRect(false);
    EXPECT_FLOAT_EQ(back.x1, 1.0f);
    EXPECT_FLOAT_EQ(back.y1, 1.0f);

    // The rectangle counts y from the top and GL from the bottom, so the upper half starts at GL
    // row 20, which reads back as 0.5 with y up.
    ViewportRect{0.5f, 0.0f, 1.0f, 0.5f}.Apply(); // top right quarter
    const std::array<GLint, 4> quarter = GlViewport();
    EXPECT_EQ(quarter[0], 25);
    EXPECT_EQ(quarter[1], 20);
    const ViewportRect up = GetViewportRect(true);
    EXPECT_FLOAT_EQ(up.y0, 0.5f);
    EXPECT_FLOAT_EQ(up.y1, 1.0f);

    // Cleared before the release because Current points at a local buffer.
    RenderBuffer::Current = nullptr;
    buffer.Release();
}
