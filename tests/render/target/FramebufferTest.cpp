/*
 * Checks three functions that work on framebuffer flag words: one normalizes the flags, one picks
 * the colour format and channel count, one recomputes a size when the screen has changed. Each
 * test walks a table of literal inputs and expected results, so a new flag rule is pinned by
 * adding a row. Values go in and the returned values are compared, with no framebuffer created. A
 * trace names the failing row, and the EXPECT checks let the remaining rows run.
 */
#include "nimbar/render/target/Framebuffer.h"

#include <gtest/gtest.h>

#include <initializer_list>

// Bits 0x1000 and 0x200 each add 0x1. Bit 0x10000000 works the other way: 0x10000007 loses 0x1 and
// 0x4 and keeps 0x2, and the last row loses its format bits and 0x8 but keeps the sizing bit
// 0x2000000.
TEST(FramebufferFlags, AColourFormatImpliesColourAndDepthOnlyKeepsDepthAndSizing) {
    struct Case {
        uint32_t in, out;
    };
    for (const Case& c : std::initializer_list<Case>{{0x1000, 0x1001},
                                                     {0x200, 0x201},
                                                     {0x100, 0x100}, // wrapping alone is no format
                                                     {0x40000007, 0x40000007},
                                                     {0x10000007, 0x10000002},
                                                     {0x10000000 | 0x2000000 | 0x6801 | 0x8, 0x12000000}}) {
        SCOPED_TRACE(testing::Message() << std::hex << c.in);
        EXPECT_EQ(NormalizeFramebufferFlags(c.in), c.out);
    }
}

// 0x400 wins over 0x800, which wins over 0x1000, so 0x1C00 with all three set gives GL_RGBA8. The
// bits 0x6000 hold the channel count, with zero meaning four: 0x5000 contains 0x4000 and so has
// two channels, yet its internal format stays a four-channel one.
TEST(FramebufferFlags, ColourFormatFollowsItsPrecedenceAndChannelField) {
    struct Case {
        uint32_t flags;
        GLenum internalFormat;
        int channels, bitsPerChannel;
    };
    for (const Case& c : std::initializer_list<Case>{{0x1, GL_RGBA8, 4, 8},
                                                     {0x1000, GL_RGBA32F, 4, 32},
                                                     {0x1800, GL_RGBA16F, 4, 16},
                                                     {0x1C00, GL_RGBA8, 4, 8},
                                                     {0x6400, GL_RGBA8, 3, 8},
                                                     {0x2800, GL_RGBA16F, 1, 16},
                                                     {0x5000, GL_RGBA32F, 2, 32}}) {
        SCOPED_TRACE(testing::Message() << std::hex << c.flags);
        const FramebufferColorFormat f = GetFramebufferColorFormat(c.flags);
        EXPECT_EQ(f.internalFormat, c.internalFormat);
        EXPECT_EQ(f.channels, c.channels);
        EXPECT_EQ(f.bitsPerChannel, c.bitsPerChannel);
    }
    EXPECT_EQ(GetFramebufferColorFormat(0x6400).channels * GetFramebufferColorFormat(0x6400).bitsPerChannel, 24);
}

// Results are cut to whole pixels, and the height is cut before the width is derived from it: 100
// x 720 / 1080 gives 66, then 66 x 1280 / 720 gives 117. The uncut 66.67 would give 118.
TEST(FramebufferFlags, ScreenRelativeSizesFollowTheScreenHeightAndAspect) {
    struct Case {
        const char* what;
        uint32_t flags;
        FramebufferSize requested, current, creationScreen, screen, want;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"width from the height", 0x2000000, {960, 540}, {960, 540}, {1920, 1080}, {1280, 720}, {640, 540}},
             {"height and aspect", 0x4000000 | 0x8000000, {100, 100}, {100, 100}, {1920, 1080}, {1280, 720}, {117, 66}},
             {"aspect alone uses the current height", 0x8000000, {100, 50}, {100, 50}, {1920, 1080}, {1000, 500}, {100, 50}},
             {"no screen at creation keeps the request", 0x6000000, {64, 32}, {64, 32}, {0, 0}, {1280, 720}, {64, 32}},
             {"never below one pixel", 0x4000000 | 0x8000000, {100, 1}, {100, 1}, {1920, 1080}, {1, 100}, {1, 1}},
             // Multiplied first: 240 x (1600 / 768) in single precision is 499.
             {"an exact product", 0x2000000, {240, 10}, {240, 10}, {1024, 768}, {2560, 1600}, {500, 10}},
             {"an exact aspect", 0x4000000 | 0x8000000, {10, 240}, {10, 240}, {1024, 768}, {2560, 1600}, {800, 500}},
             {"a product past 32 bits", 0x2000000, {65535, 10}, {65535, 10}, {65535, 65535}, {65535, 65534},
              {65534, 10}},
             {"never above the 16-bit size fields", 0x2000000, {20000, 10}, {20000, 10}, {100, 100}, {100, 400},
              {kMaxFramebufferSide, 10}}}) {
        SCOPED_TRACE(c.what);
        const FramebufferSize got = ScreenRelativeSize(c.flags, c.requested, c.current, c.creationScreen, c.screen);
        EXPECT_EQ(got.width, c.want.width);
        EXPECT_EQ(got.height, c.want.height);
    }
}
