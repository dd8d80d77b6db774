/*
 * Checks how render buffer settings turn into numbers: one test covers the pixel size and flag
 * word that GetRenderBufferFormat derives for a 1920 x 1080 screen, the other the drawing scale
 * from GetResolutionScale. Both walk a table of cases and put the case's text on the trace, so a
 * failure names its row.
 */
#include "nimbar/render/buffer/RenderBufferSettings.h"

#include "nimbar/render/target/Framebuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

namespace {

constexpr int kScreenWidth = 1920, kScreenHeight = 1080;

// With both switches off the size is taken as given: Fixed(256, 256) gives 256 x 256 and flags
// 0x3, while the same pixels under the default switches give 455 x 256 and 0x08000103.
RenderBufferSettings Fixed(float width, float height) {
    RenderBufferSettings s;
    s.sizePixel = {width, height};
    s.keepRatio = 0;
    s.repeatUv = 0;
    return s;
}

} // namespace

TEST(RenderBufferSettings, SizeAndFlagsFollowTheSettingsOnTheScreen) {
    struct Case {
        const char* what;
        RenderBufferSettings settings;
        int width, height;
        uint32_t flags;
    };
    // The height of 256 is kept and the width is derived from it: 256 x 1920 / 1080 = 455.1, which
    // ends as 455.
    RenderBufferSettings pixelsKeepingRatio;
    pixelsKeepingRatio.sizePixel = {256, 256};
    RenderBufferSettings units = Fixed(0.5f, 0);
    // Both unit sizes are measured against the screen height: 0.5 x 1080 = 540 and 0.25 x 1080 =
    // 270.
    units.sizeUnit = {0.5f, 0.25f};
    units.interpColor = 0;
    units.colorFormat = 2;
    RenderBufferSettings nothing = Fixed(0, 0);
    nothing.sizeUnit = {0, 0};
    nothing.shadowMap = 1;
    nothing.colorFormat = 3;
    RenderBufferSettings bytes = Fixed(64, 32);
    bytes.colorFormat = 1;
    bytes.repeatUv = 1;
    // 1e9 stops at the largest side, NaN counts as no pixel size and falls back to the default
    // unit height, and the out-of-range colour format adds no bits to the flags.
    RenderBufferSettings hostile = Fixed(1e9f, NAN);
    hostile.colorFormat = 7;

    for (const Case& c : std::initializer_list<Case>{
             {"defaults follow the screen", RenderBufferSettings{}, 1920, 1080, 0x0E000103},
             {"pixel height, width by the screen aspect", pixelsKeepingRatio, 455, 256, 0x08000103},
             {"fixed pixels", Fixed(256, 256), 256, 256, 0x3},
             {"a pixel size below one takes the unit size", units, 540, 270, 0x06000A03},
             {"no size at all is the screen size", nothing, 1920, 1080, 0x10001003},
             {"uint8 colour, repeating", bytes, 64, 32, 0x503},
             {"huge and NaN sizes stay in range", hostile, kMaxFramebufferSide, 1080, 0x04000003},
         }) {
        SCOPED_TRACE(c.what);
        const RenderBufferFormat format = GetRenderBufferFormat(c.settings, kScreenWidth, kScreenHeight);
        EXPECT_EQ(format.width, c.width);
        EXPECT_EQ(format.height, c.height);
        EXPECT_EQ(format.flags, c.flags) << std::hex << format.flags;
    }
}

TEST(RenderBufferSettings, ResolutionScaleKeepsAtLeastSixteenByNinePixels) {
    struct Case {
        const char* what;
        float lod;
        bool moduloFade;
        float fade;
        int width, height;
        glm::vec2 scale;
    };
    // The lower limit is applied per axis, 16 / 1920 and 9 / 1080, and the result is then capped
    // at 1: a 10 x 6 buffer would otherwise get 16 / 10 = 1.6. An empty buffer must not end in a
    // division by zero.
    for (const Case& c : std::initializer_list<Case>{
             {"full resolution", 1.0f, false, 1.0f, 1920, 1080, {1.0f, 1.0f}},
             {"half resolution", 0.5f, false, 1.0f, 1920, 1080, {0.5f, 0.5f}},
             {"never below 16 x 9", 0.001f, false, 1.0f, 1920, 1080, {16.0f / 1920, 9.0f / 1080}},
             {"the fade scales it", 1.0f, true, 0.5f, 1920, 1080, {0.5f, 0.5f}},
             {"a full fade is full resolution", 1.0f, true, 1.0f, 1920, 1080, {1.0f, 1.0f}},
             {"not a number", NAN, false, 1.0f, 1920, 1080, {1.0f, 1.0f}},
             {"never more than the buffer", 0.5f, false, 1.0f, 10, 6, {1.0f, 1.0f}},
             {"an empty buffer", 0.5f, false, 1.0f, 0, 0, {1.0f, 1.0f}},
         }) {
        SCOPED_TRACE(c.what);
        RenderBufferSettings s;
        s.lodViewport = c.lod;
        s.lodModuloFade = c.moduloFade;
        const glm::vec2 scale = GetResolutionScale(s, c.fade, c.width, c.height);
        EXPECT_FLOAT_EQ(scale.x, c.scale.x);
        EXPECT_FLOAT_EQ(scale.y, c.scale.y);
    }
}
