/*
 * Checks how flag bits, the frame step and the scene size become coloured overlay lines, and how
 * colours are chosen and packed. The smoothed frame step belongs to the caller: a test hands the
 * same float to successive calls, so what a call shows depends on the calls before it. A negative
 * value means that nothing has been smoothed yet.
 */
#include "nimbar/render/text/FrameOverlay.h"

#include "nimbar/render/text/DebugText.h"
#include "support/TestColors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>

namespace {

const glm::vec4 kOrange{1, 0.5f, 0, 1};

} // namespace

TEST(FrameOverlay, LinesComeInTheirOrderAndAnAbsentLineTakesNoPlace) {
    float smoothed = -1.0f;
    EXPECT_TRUE(GetOverlayLines(0, 1.0f / 60, smoothed, 64, 32).empty());
    EXPECT_EQ(smoothed, -1.0f) << "the FPS line alone smooths";

    // 7 asks for all three lines and 6 leaves out the FPS line, so the lowest bit stands for it.
    const std::vector<OverlayLine> all = GetOverlayLines(7, 1.0f / 60, smoothed, 64, 32);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].text, "60.0 FPS");
    EXPECT_EQ(all[1].text, "Scene: 64x32");
    EXPECT_EQ(all[1].color, kGreen);
    EXPECT_EQ(all[2].text, "QX_PACKAGE_CREATION");
    EXPECT_EQ(all[2].color, kRed);

    const std::vector<OverlayLine> two = GetOverlayLines(6, 1.0f / 60, smoothed, 64, 32);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].text, "Scene: 64x32") << "first line when there is no FPS line";
}

TEST(FrameOverlay, TheFrameStepIsSmoothedFromItsFirstValue) {
    float smoothed = -1.0f;
    GetOverlayLines(OverlayFlags_Fps, 0.02f, smoothed, 1, 1);
    EXPECT_FLOAT_EQ(smoothed, 0.02f);
    GetOverlayLines(OverlayFlags_Fps, 0.04f, smoothed, 1, 1);
    // The new step weighs 5%: 0.019 + 0.002 = 0.021.
    EXPECT_FLOAT_EQ(smoothed, 0.95f * 0.02f + 0.05f * 0.04f);
}

TEST(FrameOverlay, ALongRunAtSixtyFramesShowsSixtyInGreen) {
    float smoothed = -1.0f;
    for (int frame = 0; frame < 999; ++frame) GetOverlayLines(OverlayFlags_Fps, 1.0f / 30, smoothed, 1, 1);
    std::vector<OverlayLine> lines;
    // The slow start fades by a factor of 0.95 per frame, so 1000 frames leave no visible trace of
    // it.
    for (int frame = 0; frame < 1000; ++frame) lines = GetOverlayLines(OverlayFlags_Fps, 1.0f / 60, smoothed, 1, 1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "60.0 FPS");
    EXPECT_EQ(lines[0].color, kGreen);
}

TEST(FrameOverlay, FpsColourChangesAtItsThresholds) {
    struct Case {
        float fps;
        glm::vec4 color;
    };
    // 59.5 is still green and 59.4 is not. NaN must end in red although it compares false with
    // every threshold.
    for (const Case& c : {Case{120.0f, kGreen}, Case{59.5f, kGreen}, Case{59.4f, kOrange}, Case{30.0f, kOrange},
                          Case{29.5f, kRed}, Case{1.0f, kRed}, Case{std::numeric_limits<float>::infinity(), kGreen},
                          Case{NAN, kRed}}) {
        SCOPED_TRACE(c.fps);
        EXPECT_EQ(GetFpsColor(c.fps), c.color);
    }
}

TEST(DebugText, ColoursPackRedInTheLowByteAndStayInRange) {
    EXPECT_EQ(PackDebugTextColor({1.0f, 0.5f, 0.0f, 1.0f}), 0xFF007FFFu);
    EXPECT_EQ(PackDebugTextColor({0.0f, 1.0f, 0.0f, 1.0f}), 0xFF00FF00u);
    // 2 clamps to FF, -1 and NaN give 00, and alpha 127.5 is cut to 7F, not rounded up.
    EXPECT_EQ(PackDebugTextColor({2.0f, -1.0f, NAN, 0.5f}), 0x7F0000FFu);
}
