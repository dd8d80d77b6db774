#include "nimbar/render/target/Letterbox.h"

#include <gtest/gtest.h>

TEST(Letterbox, FitsTheRenderAspectIntoTheClientArea) {
    struct Case {
        const char* name;
        int clientW, clientH;
        float ratio, fixedWidth;
        int vx, vy, vw, vh, rw, rh;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"21/9 in 1920x1080, fixed width", 1920, 1080, 2.3333333f, 1920.0f, 0, 129, 1920, 822, 1920, 822},
             {"16/9 in a square, no fixed width", 1000, 1000, 1.7777778f, 0.0f, 0, 219, 1000, 562, 1000, 562},
             {"odd client without ratio", 1281, 721, 0.0f, 0.0f, 0, 0, 1280, 720, 1280, 720},
             // 1920 / (4/3 as float) is 1440 in single precision
             {"4/3 fixed 1920 in 1920x1080", 1920, 1080, 1.3333334f, 1920.0f, 240, 0, 1440, 1080, 1920, 1440},
             {"aspect equal to the client", 1920, 1080, 1920.0f / 1080.0f, 1920.0f, 0, 0, 1920, 1080, 1920, 1080},
         }) {
        SCOPED_TRACE(c.name);
        Letterbox box;
        box.clientWidth = c.clientW;
        box.clientHeight = c.clientH;
        box.ratio = c.ratio;
        box.fixedRenderWidth = c.fixedWidth;
        box.UpdateViewport();
        EXPECT_EQ(box.viewportX, c.vx);
        EXPECT_EQ(box.viewportY, c.vy);
        EXPECT_EQ(box.viewportWidth, c.vw);
        EXPECT_EQ(box.viewportHeight, c.vh);
        EXPECT_EQ(box.renderWidth, c.rw);
        EXPECT_EQ(box.renderHeight, c.rh);
        EXPECT_EQ(box.HasBars(), c.vw != c.clientW || c.vh != c.clientH);
    }
}

// Sizes typed on the command line can be anything: a width beyond int after the
// float conversion, a ratio so small that the height overflows. They saturate.
TEST(Letterbox, SizesNoIntCanHoldSaturateInsteadOfOverflowing) {
    struct Case {
        const char* name;
        float ratio, fixedWidth;
        int rw, rh;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"width beyond int", 1.5f, 3e9f, 2147483646, 2000000000},
             {"tiny ratio", 1e-30f, 1920.0f, 1920, 2147483646},
             {"huge ratio", 1e30f, 1920.0f, 1920, 0},
         }) {
        SCOPED_TRACE(c.name);
        Letterbox box;
        box.clientWidth = 1920;
        box.clientHeight = 1080;
        box.ratio = c.ratio;
        box.fixedRenderWidth = c.fixedWidth;
        box.UpdateViewport();
        EXPECT_EQ(box.renderWidth, c.rw);
        EXPECT_EQ(box.renderHeight, c.rh);
        EXPECT_GE(box.viewportWidth, 0);
        EXPECT_GE(box.viewportHeight, 0);
    }
}

// Before the window exists the client area is the size typed on the command
// line, which may be negative: it counts as nothing, and no offset overflows.
TEST(Letterbox, ANegativeClientSizeCountsAsNothing) {
    Letterbox box;
    box.clientWidth = 640;
    box.clientHeight = -2147483647 - 1;
    box.ratio = 1.6f;
    box.UpdateViewport();
    EXPECT_EQ(box.viewportWidth, 0);
    EXPECT_EQ(box.viewportHeight, 0);
    EXPECT_EQ(box.viewportX, 320);
    EXPECT_EQ(box.viewportY, 0);
}
