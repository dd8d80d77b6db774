/*
 * Draws debug text and checks by pixel position where it lands. One test draws a full block
 * directly into a test target; the other lets EndFrame draw two overlay lines into the default
 * render buffer. RowsOf reads a picture back and finds the topmost and bottommost rows of one
 * colour, which tells the green and red lines apart.
 */
#include "nimbar/render/text/DebugText.h"

#include "nimbar/render/builtin/BuiltinShaders.h"
#include "nimbar/render/text/FrameOverlay.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "support/GlEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {

// Rows (from the top) holding a pixel mostly of one primary colour (channel 0 red, 1 green).
struct RowSpan {
    // Start values that the first matching pixel replaces through min and max. Without a match,
    // first stays greater than last.
    int first = 1 << 30, last = -1;
};

RowSpan RowsOf(GLuint framebuffer, int width, int height, int channel) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height * 4));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    RowSpan span;
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = &pixels[static_cast<size_t>((row * width + x) * 4)];
            // The index 1 - channel picks the other one of red and green, so channel must be 0 or
            // 1. White or yellow pixels do not count, and faint glyph edges are skipped.
            if (p[channel] < 128 || p[1 - channel] > 64 || p[2] > 64) continue;
            // glReadPixels delivers the bottom row first, while text positions count from the top.
            const int top = height - 1 - row;
            span = {std::min(span.first, top), std::max(span.last, top)};
        }
    return span;
}

class DebugTextGl : public testing::Test {
protected:
    void TearDown() override {
        RenderBuffer::Current = nullptr;
        RenderBuffer::Default.Release();
        ReleaseBuiltinShaders(); // the overlay's glyph atlas too
    }
};

} // namespace

TEST_F(DebugTextGl, DrawsAtItsBaselineInTheScreenFontAtSixteenPixels) {
    TestTarget target(128, 64);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The full block covers the advance from ascent to descent: 12.8 pixels
    // above the baseline and 3.2 below at 16 pixels, 8.3 pixels wide.
    DrawDebugText(16, 30, {0, 1, 0, 1}, "\xE2\x96\x88");
    // With the baseline at 30 the block runs from 17.2 to 33.2, so rows 17 to 32 are expected,
    // give or take one partly covered row.
    const RowSpan green = RowsOf(target.Framebuffer(), 128, 64, 1);
    EXPECT_NEAR(green.first, 17, 1);
    EXPECT_NEAR(green.last, 32, 1);
    // 63 - 24 turns row 24 from the top into a row from the bottom. The block spans x from 16 to
    // about 24.3, so 20 is inside and 28 outside.
    EXPECT_PIXEL_NEAR(target.Pixel(20, 63 - 24), 0, 255, 0, 255);
    EXPECT_PIXEL_NEAR(target.Pixel(28, 63 - 24), 0, 0, 0, 255) << "one advance wide";

    DrawDebugText(40, 30, {1, 0, 0, 1}, ""); // nothing to draw, nothing drawn
    EXPECT_PIXEL_NEAR(target.Pixel(44, 63 - 24), 0, 0, 0, 255);
}

TEST_F(DebugTextGl, OverlayLinesGoSixteenPixelsApartIntoDefault) {
    RenderBuffer::SetDefaultFormat(0, 0x400);
    RenderBuffer::CreateDefault(256, 64);
    RenderBuffer::BeginFrame(0.0f, false);
    RenderBuffer::EndFrame(OverlayFlags_SceneSize | OverlayFlags_PackageCreation);
    const GLuint picture = RenderBuffer::Default.framebuffer.GetFramebufferId();
    const RowSpan scene = RowsOf(picture, 256, 64, 1);
    const RowSpan package = RowsOf(picture, 256, 64, 0);
    EXPECT_GE(scene.first, 3);
    EXPECT_LE(scene.last, 19) << "line 1 sits on y = 16";
    EXPECT_GE(package.first, 19);
    EXPECT_LE(package.last, 35) << "line 2 on y = 32";
}
