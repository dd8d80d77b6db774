/*
 * Checks the arithmetic behind video clips with plain numbers, without decoding a picture or
 * creating a texture. A clock turns the effect's step or the wall time into a scaled time step h.
 * The scheduler takes h off each clip's countdown, orders decode steps for clips that are due and
 * writes the next countdown back into the same list. Separate functions work out how many steps
 * reach a start frame, and how the cells of the shared texture are laid out and filled. Most tests
 * run a table of cases, and the trace text names the row that failed.
 */
#include "nimbar/effects/video/VideoSchedule.h"

#include "nimbar/effects/video/VideoAtlas.h"
#include "support/NonFinite.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <initializer_list>
#include <vector>

// One clip: how late it is, and what it gets.
TEST(VideoSchedule, StepsAndNextCountdownFollowTheLateness) {
    // Times are in seconds, and a clip is due once its countdown has run down to 0. For "30 ms
    // late", 0 - 0.03 = -0.03 gives one step, and adding the duration of 0.04 leaves 0.01, so the
    // delay is made up. At 0.2 or 3 seconds late the clip gets 5 steps and starts again from a
    // full 0.04, dropping whatever delay is left. A still has duration 0: it gets its steps once,
    // and its countdown then stays infinite.
    struct Case {
        const char* what;
        float duration, countdown, h;
        int steps;         // 0: not due
        float countdownAfter;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"due at once at the start", 0.04f, 0.0f, 0.0f, 1, 0.04f},
             {"30 ms late", 0.04f, 0.0f, 0.03f, 1, 0.01f},
             {"200 ms late", 0.04f, 0.0f, 0.2f, 5, 0.04f},
             {"far too late: at most 5", 0.04f, 0.0f, 3.0f, 5, 0.04f},
             {"not yet due", 0.04f, 0.05f, 0.02f, 0, 0.03f},
             {"still: once with 5 steps", 0.0f, 0.0f, 0.02f, 5, kInf},
             {"still afterwards: never", 0.0f, kInf, 0.02f, 0, kInf},
             {"NaN h counts as 0", 0.04f, 0.0f, kNaN, 1, 0.04f},
             {"infinite h counts as 0", 0.04f, 0.01f, kInf, 0, 0.01f},
             {"infinitely late starts afresh", 0.04f, -kInf, 0.0f, 5, 0.04f}}) {
        SCOPED_TRACE(c.what);
        std::vector<VideoClipTiming> clips{{c.duration, c.countdown, false}};
        // Changes the countdowns in the list it is given, which is why the clip is checked again
        // after the call.
        const std::vector<VideoDecodeOrder> orders = ScheduleDecodeSteps(clips, c.h);
        if (c.steps == 0) {
            EXPECT_TRUE(orders.empty());
        } else {
            ASSERT_EQ(orders.size(), 1u);
            EXPECT_EQ(orders[0].steps, c.steps);
        }
        // Infinities are compared exactly, because the difference of two equal infinities is NaN
        // and no tolerance accepts that.
        if (std::isinf(c.countdownAfter)) EXPECT_EQ(clips[0].countdown, c.countdownAfter);
        else EXPECT_NEAR(clips[0].countdown, c.countdownAfter, 1e-5f);
    }
}

// Nine clips due: eight get steps, smallest countdown first and the lower
// index on ties; the ninth comes next update. Busy clips wait.
TEST(VideoSchedule, AtMostEightClipsAnUpdateInOrderOfLateness) {
    std::vector<VideoClipTiming> clips(9, {0.04f, 0.0f, false});
    clips[4].countdown = -0.01f;
    // Busy but due: the clip is passed over and its countdown stays at 0, so it is still waiting
    // at the second call.
    clips[7].busy = true;
    std::vector<VideoDecodeOrder> orders = ScheduleDecodeSteps(clips, 0.0f);
    ASSERT_EQ(orders.size(), 8u);
    // Clip 4 leads with -0.01, the others tie at 0 and follow by index, and 7 is left out.
    const int expected[] = {4, 0, 1, 2, 3, 5, 6, 8};
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(orders[i].clip, expected[i]);
    clips[7].busy = false;
    // No time passes between the calls. The eight clips served before now have positive
    // countdowns, so only clip 7 is due.
    orders = ScheduleDecodeSteps(clips, 0.0f);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].clip, 7);
}

TEST(VideoSchedule, ClipTimeStepIsNeverNegativeNorNonFinite) {
    struct Case {
        double step;
        float scale;
        float h;
    };
    // The result is step times scale, 0.02 * 2 = 0.04, and 0 when that is negative or NaN. 1e300 *
    // 10 is still finite as a double but far beyond a float, so it gives 0 too.
    for (const Case& c : std::initializer_list<Case>{{0.02, 2.0f, 0.04f},
                                                     {-1.0, 2.0f, 0.0f},
                                                     {std::nan(""), 2.0f, 0.0f},
                                                     {0.02, kNaN, 0.0f},
                                                     {1e300, 10.0f, 0.0f},
                                                     {0.5, 0.0f, 0.0f}}) {
        SCOPED_TRACE(c.step);
        EXPECT_FLOAT_EQ(ClipTimeStep(c.step, c.scale), c.h);
    }
}

TEST(VideoSchedule, PreRollIsTwoStepsAPictureWithinOneLoop) {
    struct Case {
        int startFrame, pictures;
        bool animation;
        int steps;
    };
    // A loop of 12 pictures takes 2 * 12 + 1 = 25 steps, the extra one being the restart. Start
    // frame 13 needs 26, which is 1 step into the next loop. Frame 25 needs 50 and gives 25, not
    // 0, because without any step no picture would be shown. A still needs just 2 steps, even for
    // INT_MAX, whose double no longer fits an int.
    for (const Case& c : std::initializer_list<Case>{{0, 12, true, 0},
                                                     {-5, 12, true, 0},
                                                     {10, 12, true, 20},
                                                     {12, 12, true, 24},
                                                     {13, 12, true, 1},
                                                     {25, 12, true, 25},
                                                     {3, 1, false, 2},
                                                     {INT_MAX, 1, false, 2}}) {
        SCOPED_TRACE(c.startFrame);
        EXPECT_EQ(PreRollSteps(c.startFrame, c.pictures, c.animation), c.steps);
    }
}

// Cells from "MaxWidth"/"MaxHeight" and the GL limit.
TEST(VideoAtlas, PlansCellsWithinTheTextureLimit) {
    // The cells lie side by side in one row, so the width is cells times cell width and the height
    // is that of one cell. At 1100 wide, 16384 / 1100 leaves 14 whole cells and 15400 texels. When
    // no cell fits, the total size is 0 while the cell size is still reported.
    struct Case {
        const char* what;
        int clips, maxWidth, maxHeight, limit;
        int cellWidth, cellHeight, cells, width, height;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"two clips, defaults", 2, 256, 200, 16384, 256, 200, 2, 512, 200},
             {"cells of the largest clip", 2, 200, 80, 16384, 200, 80, 2, 400, 80},
             {"0 read as 16", 3, 0, 0, 16384, 16, 16, 3, 48, 16},
             {"-5 read as 16", 1, -5, -5, 16384, 16, 16, 1, 16, 16},
             {"1100 for 16 clips: 14 fit", 16, 1100, 100, 16384, 1100, 100, 14, 15400, 100},
             {"huge side: none fit", 2, INT_MAX, 100, 16384, INT_MAX, 100, 0, 0, 0},
             {"cell taller than the limit", 2, 64, 20000, 16384, 64, 20000, 0, 0, 0},
             {"more than 16 clips", 20, 16, 16, 16384, 16, 16, 16, 256, 16},
             {"no clip", 0, 256, 200, 16384, 256, 200, 0, 0, 0}}) {
        SCOPED_TRACE(c.what);
        const VideoAtlasLayout layout = PlanVideoAtlas(c.clips, c.maxWidth, c.maxHeight, c.limit);
        EXPECT_EQ(layout.cellWidth, c.cellWidth);
        EXPECT_EQ(layout.cellHeight, c.cellHeight);
        EXPECT_EQ(layout.cellCount, c.cells);
        EXPECT_EQ(layout.width, c.width);
        EXPECT_EQ(layout.height, c.height);
        // Four bytes a texel; the cast makes the whole product run in size_t.
        EXPECT_EQ(layout.byteSize, static_cast<size_t>(c.width) * c.height * 4);
    }
}

// Pictures of 100x50 and 200x80 in 256x200 cells: columns 78 and 256 + 28,
// 75 and 60 empty rows above them; one larger than its cell gets no place.
TEST(VideoAtlas, CentresEachPictureInItsCellUpright) {
    const VideoAtlasLayout layout = PlanVideoAtlas(2, 256, 200, 16384);
    VideoCellPlacement first, second, tooLarge;
    ASSERT_TRUE(PlaceInCell(layout, 0, 100, 50, first));
    ASSERT_TRUE(PlaceInCell(layout, 1, 200, 80, second));
    const size_t stride = 512 * 4;
    // Half of the 200 - 50 spare rows gives 75, and half of the 256 - 100 spare columns gives 78.
    // The picture's first row goes to the highest row it covers, 124, because texture rows count
    // upwards from the bottom. That is byte 124 * 2048 + 312 = 254264.
    EXPECT_EQ(first.firstRow, (200 - 75 - 1) * stride + 78 * 4);
    EXPECT_EQ(second.firstRow, (200 - 60 - 1) * stride + (256 + 28) * 4);
    EXPECT_EQ(second.cellOrigin, 256u * 4);
    // One texel wider than the cell is already refused. The call after it fails for another
    // reason: index 2 lies past the two cells.
    EXPECT_FALSE(PlaceInCell(layout, 1, 257, 10, tooLarge));
    EXPECT_FALSE(PlaceInCell(layout, 2, 10, 10, tooLarge));
}

// The clip clock: h from the effect's step or the wall clock, and the hold of
// the first pictures, which counts the unscaled step and gives h = 0 meanwhile.
TEST(VideoSchedule, ClipClockHoldsTheFirstPicturesForTheFirstFrameDuration) {
    // One call of the clock: the effect's step and the wall time go in, the scaled h and the
    // holding flag are expected back.
    struct Update {
        double step, now;
        float h;
        bool holding;
    };
    struct Case {
        const char* what;
        float firstFrameDuration;
        bool systemTime;
        std::vector<Update> updates;
    };
    // With a hold of 0.25 the steps add up to 0.1, 0.2 and 0.3. The third update, which passes the
    // limit, is still held, and the fourth returns 0.1 * 2 = 0.2. On the wall clock the first
    // update has no earlier time to compare with and gives 0; after that 100.25 - 100 = 0.25
    // becomes 0.5, whatever the effect's step says.
    for (const Case& c : std::initializer_list<Case>{
             {"0 changes nothing", 0.0f, false, {{0.1, 5.0, 0.2f, false}, {0.1, 5.1, 0.2f, false}}},
             {"held for 0.25 s of effect time",
              0.25f,
              false,
              {{0.1, 9.0, 0.0f, true}, {0.1, 9.0, 0.0f, true}, {0.1, 9.0, 0.0f, true}, {0.1, 9.0, 0.2f, false}}},
             {"negative and NaN durations hold nothing", -3.0f, false, {{0.1, 0.0, 0.2f, false}}},
             {"NaN duration", kNaN, false, {{0.1, 0.0, 0.2f, false}}},
             {"the wall clock from the first update on",
              0.0f,
              true,
              {{0.5, 100.0, 0.0f, false}, {0.5, 100.25, 0.5f, false}, {0.5, 100.25, 0.0f, false}}},
             {"the wall clock held",
              0.3f,
              true,
              {{0.0, 4.0, 0.0f, true}, {0.0, 4.2, 0.0f, true}, {0.0, 4.4, 0.0f, true}, {0.0, 4.5, 0.2f, false}}}}) {
        SCOPED_TRACE(c.what);
        VideoClipClock clock;
        clock.Start(c.firstFrameDuration);
        for (const Update& u : c.updates) {
            // Starts as the opposite of what is expected, so the check passes only if Advance
            // really writes the flag.
            bool holding = !u.holding;
            EXPECT_NEAR(clock.Advance(u.step, u.now, c.systemTime, 2.0f, holding), u.h, 1e-5f);
            EXPECT_EQ(holding, u.holding);
        }
    }
}
