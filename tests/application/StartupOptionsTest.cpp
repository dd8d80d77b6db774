/*
 * Checks the way from a command line to a window and render size. Launcher's parsers pick the size
 * and ratio out of the line, ReadStartupOptions combines them with the window and sync switches,
 * and RequestLetterbox hands the result to a Letterbox, whose UpdateViewport runs before the
 * render size is read. Two further tests cover the preset table, looked up by exact name, and the
 * limits on window sizes. Most of the tests are tables of cases, with SCOPED_TRACE naming the
 * failing one.
 */
#include "nimbar/application/Launcher.h"
#include "nimbar/application/StartupOptions.h"
#include "nimbar/render/target/Letterbox.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

TEST(StartupOptions, ParseSizeOptionTestsPresetsInListOrderThenTheFreeForm) {
    struct Case {
        const char* line;
        int width, height, result;
    };
    // Results above 0 stand for a preset, and a line without any size option gives 6, the same as
    // 1920 x 1080. Result 0 means the free form was tried: "-size1000x700" yields its own numbers,
    // while "-size1280 -win" cannot be split and falls back to 1920 x 1080, still with result 0.
    // Negative and zero sides come through unchanged, so callers must check the range themselves.
    for (const Case& c : std::initializer_list<Case>{
             {"", 1920, 1080, 6},
             {"tesmar -win", 1920, 1080, 6},
             {"-size1280x720 -size640x480", 1280, 720, 4}, // the later test in the list wins
             {"-size640x480 -size1280x720", 1280, 720, 4},
             {"-size1024x768", 1024, 768, 3},
             {"-size1000x700 -win", 1000, 700, 0},
             {"-win -size1000x700", 1000, 700, 0},
             {"-size1280 -win", 1920, 1080, 0}, // no "x" inside the option
             {"-size-5x100", -5, 100, 0},
             {"-size0x480", 0, 480, 0},
             {"-size99999999999x480", 2147483647, 480, 0}, // saturates instead of overflowing
         }) {
        SCOPED_TRACE(c.line);
        // Zeros show that the parser writes both sides even when the line holds no size.
        int width = 0, height = 0;
        EXPECT_EQ(Launcher::ParseSizeOption(c.line, width, height), c.result);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
}

TEST(StartupOptions, ParseRatioOptionKeepsTheLatestInListOrder) {
    struct Case {
        const char* line;
        float ratio;
        int result;
    };
    // The tests run in the order 16/10, 16/9, 21/9, 4/3 and give results 1 to 4. With two ratios
    // on one line the later test wins, wherever the options stand: "-ratio4/3 -ratio16/10" ends as
    // 4/3 with result 4.
    for (const Case& c : std::initializer_list<Case>{{"", 0.0f, 0},
                                                     {"-ratio16/10", 1.6f, 1},
                                                     {"-ratio16/9", 1.7777778f, 2},
                                                     {"-ratio21/9", 2.3333333f, 3},
                                                     {"-ratio4/3 -ratio16/10", 1.3333334f, 4}}) {
        SCOPED_TRACE(c.line);
        // No case expects -1, so the first one proves that a line without a ratio sets 0 and does
        // not leave the variable alone.
        float ratio = -1.0f;
        EXPECT_EQ(Launcher::ParseRatioOption(c.line, ratio), c.result);
        EXPECT_EQ(ratio, c.ratio);
    }
}

TEST(StartupOptions, ReadsWindowSyncSizeAndRatioLikeStartUp) {
    struct Case {
        const char* line;
        bool fullScreen, verticalSync;
        int width, height;
        float ratio;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"tesmar", true, true, 1920, 1080, 0.0f},
             {"tesmar -win -nosync -size800x600", false, false, 800, 600, 0.0f},
             {"-size-5x100", true, true, 1920, 1080, 0.0f}, // a negative width falls back to 1920 x 1080
             {"-size1000x700 -ratio4/3", true, true, 1000, 700, 1.3333334f},
             {"-size3840x2160", true, true, 3840, 2160, 0.0f},
         }) {
        SCOPED_TRACE(c.line);
        const StartupOptions o = ReadStartupOptions(c.line);
        EXPECT_EQ(o.fullScreen, c.fullScreen);
        EXPECT_EQ(o.verticalSync, c.verticalSync);
        EXPECT_EQ(o.windowWidth, c.width);
        EXPECT_EQ(o.windowHeight, c.height);
        EXPECT_EQ(o.ratio, c.ratio);
    }
}

// A forced ratio derives the render height from the render width: the size
// stays within 640 x 480 .. 3840 x 2160 and keeps the ratio, the width giving
// way where the window's width would push the height out of the range.
TEST(StartupOptions, AForcedRatioKeepsTheRenderSizeWithinTheLaunchersRange) {
    struct Case {
        const char* line;
        int renderWidth, renderHeight;
    };
    // A height or width that is worked out from the ratio ends up even. For 1920 at 21/9 the
    // height is 822.86 and becomes 822; for 3840 it is 1645.7 and becomes 1644. For 640 at 16/9
    // the height would be 360, below 480, so the height is set to 480 and the width to 853.3,
    // which becomes 854. For 3840 at 4/3 the height would be 2880, above 2160, so the width
    // shrinks to 2880. A width of 0 is not replaced by 1920: at 16/10 it gives 768 x 480.
    for (const Case& c : std::initializer_list<Case>{
             {"-size1920x1080", 1920, 1080},
             {"-size1920x1080 -ratio4/3", 1920, 1440},
             {"-size1920x1080 -ratio21/9", 1920, 822},
             {"-size3840x2160 -ratio4/3", 2880, 2160}, // what the launcher composes for a huge custom width
             {"-size3840x2160 -ratio16/10", 3456, 2160},
             {"-size3840x2160 -ratio16/9", 3840, 2160},
             {"-size3840x2160 -ratio21/9", 3840, 1644},
             {"-size640x480 -ratio4/3", 640, 480},
             {"-size640x480 -ratio16/9", 854, 480},
             {"-size640x480 -ratio21/9", 1120, 480},
             {"-size99999999999x480 -ratio4/3", 2880, 2160},
             {"-size0x480 -ratio16/10", 768, 480},
         }) {
        SCOPED_TRACE(c.line);
        Letterbox box;
        RequestLetterbox(ReadStartupOptions(c.line), box);
        box.UpdateViewport();
        EXPECT_EQ(box.renderWidth, c.renderWidth);
        EXPECT_EQ(box.renderHeight, c.renderHeight);
    }
    // Every window width the launcher composes, under each forced ratio.
    for (const char* ratio : {"-ratio16/10", "-ratio16/9", "-ratio21/9", "-ratio4/3"}) {
        for (int width = 640; width <= 3840; ++width) {
            Letterbox box;
            RequestLetterbox(ReadStartupOptions("-size" + std::to_string(width) + "x480 " + ratio), box);
            box.UpdateViewport();
            // ASSERT ends the test at the first bad size; EXPECT could print thousands of
            // failures, as the loops cover 3201 widths for each of four ratios.
            ASSERT_TRUE(box.renderWidth >= 640 && box.renderWidth <= 3840 && box.renderHeight >= 480 &&
                        box.renderHeight <= 2160)
                << ratio << " at width " << width << ": " << box.renderWidth << "x" << box.renderHeight;
        }
    }
}

TEST(StartupOptions, SelectResolutionPresetFindsExactNamesOnly) {
    // The result is the index in the preset table, or -1 for a miss. It is not the number
    // ParseSizeOption returns: 1280x720 is 2 here and 4 there.
    int width = 7, height = 7;
    EXPECT_EQ(SelectResolutionPreset("1280x720", width, height), 2);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);
    EXPECT_EQ(SelectResolutionPreset("640x480", width, height), 0);
    EXPECT_EQ(height, 480);
    // The capital X makes this a miss, as names are compared with case.
    EXPECT_EQ(SelectResolutionPreset("1280X720", width, height), -1);
    EXPECT_EQ(SelectResolutionPreset("1024x768", width, height), -1) << "not a preset of the table";
    EXPECT_EQ(width, 640) << "a miss changes nothing";
}

// Sizes the window system must never be asked for: GLFW aborts on a negative
// side, a height of 0 or a side beyond 16-bit coordinates cannot be had. A
// width of 0 goes to GLFW, which reports it.
TEST(StartupOptions, OnlyWindowSizesTheWindowSystemCanGiveAreRequested) {
    struct Case {
        int width, height;
        bool requestable;
    };
    for (const Case& c : std::initializer_list<Case>{{640, 480, true},
                                                     {32767, 32767, true},
                                                     {0, 480, true},
                                                     {640, -480, false},
                                                     {640, 0, false},
                                                     {32768, 480, false},
                                                     {640, 32768, false},
                                                     {2147483647, 0, false}}) {
        // The cases have no text of their own, so the trace is built from the two sides.
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        EXPECT_EQ(IsWindowSizeRequestable(c.width, c.height), c.requestable);
    }
}
