/*
 * Checks the arithmetic behind viewport rectangles, which are fractions of a picture with y
 * counted from the top. A child is first composed into its parent, then converted to GL pixels
 * with y counted from the bottom, and FromPixels goes back with either origin. PictureSize
 * supplies the size that both conversions share. Odd input such as NaN, inverted or outside
 * rectangles must still give a usable viewport.
 */
#include "nimbar/render/target/ViewportRect.h"

#include "support/NonFinite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

namespace {

void ExpectRect(const ViewportRect& got, const ViewportRect& want) {
    EXPECT_FLOAT_EQ(got.x0, want.x0);
    EXPECT_FLOAT_EQ(got.y0, want.y0);
    EXPECT_FLOAT_EQ(got.x1, want.x1);
    EXPECT_FLOAT_EQ(got.y1, want.y1);
}

void ExpectPixels(const PixelRect& got, const PixelRect& want) {
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
}

} // namespace

// A child edge is a fraction of the parent's extent: 0.5 in a parent from 0.5 to 1.0 gives 0.5 +
// 0.5 x 0.5 = 0.75. All zeros select the fallback if there is one, or else collapse onto the
// parent's corner. All ones ignore both parent and fallback.
TEST(ViewportRect, ComposesAChildInsideItsParent) {
    const ViewportRect parent{0.5f, 0.0f, 1.0f, 0.5f};
    const ViewportRect fallback{0.1f, 0.2f, 0.3f, 0.4f};
    struct Case {
        const char* what;
        ViewportRect child;
        const ViewportRect* fallback;
        ViewportRect want;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"whole child", {0.0f, 0.0f, 1.0f, 1.0f}, nullptr, {0.5f, 0.0f, 1.0f, 0.5f}},
             {"right half of the child", {0.5f, 0.0f, 1.0f, 1.0f}, &fallback, {0.75f, 0.0f, 1.0f, 0.5f}},
             {"zeros with a fallback", {0.0f, 0.0f, 0.0f, 0.0f}, &fallback, fallback},
             {"zeros without one", {0.0f, 0.0f, 0.0f, 0.0f}, nullptr, {0.5f, 0.0f, 0.5f, 0.0f}},
             {"ones are the whole picture", {1.0f, 1.0f, 1.0f, 1.0f}, &fallback, {0.0f, 0.0f, 1.0f, 1.0f}}}) {
        SCOPED_TRACE(c.what);
        ExpectRect(ComposeViewportRect(parent, c.child, c.fallback), c.want);
    }
}

// The pixel y is the height minus the lower edge: a rectangle ending at 0.5 in 100 rows starts at
// row 50. The start is clamped inside the picture and the size is at least 1, so 1.5 across
// becomes column 99 with width 1.
TEST(ViewportRect, PixelsAreNeverEmptyAndNeverLeaveThePicture) {
    const glm::vec2 picture{100.0f, 100.0f};
    struct Case {
        const char* what;
        ViewportRect rect;
        PixelRect want;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"whole picture", {0.0f, 0.0f, 1.0f, 1.0f}, {0, 0, 100, 100}},
             {"top left quarter, y down", {0.0f, 0.0f, 0.5f, 0.5f}, {0, 50, 50, 50}},
             {"a point grows to one pixel", {0.2f, 0.2f, 0.2f, 0.2f}, {20, 80, 1, 1}},
             {"beyond every edge", {-0.5f, -0.5f, 2.0f, 2.0f}, {0, 0, 100, 100}},
             {"inverted", {0.8f, 0.8f, 0.2f, 0.2f}, {80, 80, 1, 1}},
             {"right of the picture", {1.5f, 0.0f, 2.0f, 1.0f}, {99, 0, 1, 100}},
             {"NaN", {kNaN, kNaN, kNaN, kNaN}, {0, 0, 1, 1}}}) {
        SCOPED_TRACE(c.what);
        ExpectPixels(c.rect.ToPixels(picture), c.want);
    }
}

// Rows 20 to 60 of 200 are 0.1 to 0.3 from the bottom. Counted from the top they become 0.7 to
// 0.9, with the edges swapped so that y0 stays the smaller one.
TEST(ViewportRect, ReadsAViewportWithEitherOrigin) {
    const PixelRect viewport{10, 20, 30, 40}; // GL: origin bottom left
    const glm::vec2 picture{100.0f, 200.0f};
    ExpectRect(ViewportRect::FromPixels(viewport, picture, true), {0.1f, 0.1f, 0.4f, 0.3f});
    ExpectRect(ViewportRect::FromPixels(viewport, picture, false), {0.1f, 0.7f, 0.4f, 0.9f});
}

// In floats, 711 / 1920 x 1920 may land just beside 711. If a product slightly below it were cut
// to 710 pixels, the whole picture would read back as a little less than 1.
TEST(ViewportRect, TheWholePictureReadsBackWholeAtAnyViewportScale) {
    // Scales as reduced-resolution buffers make them: a whole number of pixels
    // over the framebuffer size.
    for (const glm::vec2& scale : {glm::vec2(1.0f, 1.0f), glm::vec2(0.5f, 0.5f), glm::vec2(711.0f / 1920.0f, 9.0f / 1080.0f),
                                   glm::vec2(16.0f / 1920.0f, 401.0f / 1080.0f)}) {
        SCOPED_TRACE(testing::Message() << scale.x << " " << scale.y);
        const glm::vec2 picture = PictureSize(1920, 1080, scale);
        const PixelRect pixels = ViewportRect{0.0f, 0.0f, 1.0f, 1.0f}.ToPixels(picture);
        for (bool yUp : {false, true}) ExpectRect(ViewportRect::FromPixels(pixels, picture, yUp), {0.0f, 0.0f, 1.0f, 1.0f});
    }
}

// The minimum matters because FromPixels divides by the picture size. It also covers a NaN scale,
// which an ordinary comparison with 1 can let through.
TEST(ViewportRect, PictureSizeIsAtLeastOnePixel) {
    EXPECT_EQ(PictureSize(200, 100, {0.5f, 0.25f}), glm::vec2(100.0f, 25.0f));
    EXPECT_EQ(PictureSize(0, 0, {1.0f, 1.0f}), glm::vec2(1.0f, 1.0f));
    EXPECT_EQ(PictureSize(200, 100, {kNaN, 0.0f}), glm::vec2(1.0f, 1.0f));
}
