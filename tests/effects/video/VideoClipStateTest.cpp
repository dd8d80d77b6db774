#include "nimbar/effects/video/VideoClipState.h"

#include "nimbar/effects/video/VideoSchedule.h"
#include "effects/video/VideoTestClips.h"

#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>

namespace {

void Steps(VideoClipState& clip, int count) {
    for (int i = 0; i < count; ++i) DecodeDueFrames(clip);
}

} // namespace

// One step writes a picture, the next finds it complete: picture k shows
// after step 2k + 1; the end restarts without writing, and the step after
// it shows the first picture again, so two loops show every picture.
TEST(VideoClipState, TwoStepsAPictureAndEveryPictureOnEachLoop) {
    VideoTestAtlas atlas({"clip64x36.bpg"}, 64, 36);
    VideoClipState& clip = *atlas.clips[0];
    EXPECT_EQ(atlas.ShownPicture(0), -1);
    std::vector<int> shown;
    for (int step = 1; step <= 2 * (2 * 12 + 1); ++step) {
        DecodeDueFrames(clip);
        shown.push_back(atlas.ShownPicture(0));
    }
    for (int loop = 0; loop < 2; ++loop) {
        const int base = loop * 25;
        for (int k = 0; k < 12; ++k) {
            SCOPED_TRACE(testing::Message() << "loop " << loop << " picture " << k);
            EXPECT_EQ(shown[static_cast<size_t>(base + 2 * k)], k);     // the writing step
            EXPECT_EQ(shown[static_cast<size_t>(base + 2 * k + 1)], k); // the completing step
        }
        EXPECT_EQ(shown[static_cast<size_t>(base + 24)], 11); // the restart writes nothing
    }
    EXPECT_EQ(atlas.Pixel(0, 0, 0)[3], 255);
}

// A pre-roll of 2 x StartFrame steps leaves the StartFrame-th picture in the
// cell (StartFrame 10: the tenth, index 9); reduced to within one loop it
// leaves the same picture as the whole count, also for 2^31 - 1.
TEST(VideoClipState, PreRollEndsOnTheStartFrame) {
    {
        VideoTestAtlas atlas({"clip64x36.bpg"}, 64, 36);
        ASSERT_EQ(PreRollSteps(10, 12, true), 20);
        Steps(*atlas.clips[0], 20);
        EXPECT_EQ(atlas.ShownPicture(0), 9);
    }
    for (const int startFrame : {1, 12, 13, 25, 26, 40}) {
        SCOPED_TRACE(startFrame);
        VideoTestAtlas whole({"clip64x36.bpg"}, 64, 36), reduced({"clip64x36.bpg"}, 64, 36);
        Steps(*whole.clips[0], 2 * startFrame);
        Steps(*reduced.clips[0], PreRollSteps(startFrame, 12, true));
        EXPECT_EQ(reduced.ShownPicture(0), whole.ShownPicture(0));
        EXPECT_NE(reduced.ShownPicture(0), -1);
    }
    VideoTestAtlas atlas({"clip64x36.bpg"}, 64, 36);
    const int steps = PreRollSteps(INT_MAX, 12, true);
    EXPECT_GE(steps, 1);
    EXPECT_LE(steps, 25);
    Steps(*atlas.clips[0], steps);
    EXPECT_NE(atlas.ShownPicture(0), -1);
}

// ".Enabled" off clears the picture's area at the next step; on again, the
// clip goes on from where it was.
TEST(VideoClipState, DisabledClipIsClearedAtItsNextStep) {
    VideoTestAtlas atlas({"clip64x36.bpg", "still.bpg"}, 64, 36);
    VideoClipState& clip = *atlas.clips[0];
    Steps(clip, 3);
    EXPECT_EQ(atlas.ShownPicture(0), 1);
    Steps(*atlas.clips[1], 1);
    clip.enabled = false;
    Steps(clip, 1);
    EXPECT_EQ(atlas.Pixel(0, 0, 0), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(atlas.Pixel(0, 63, 35), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(atlas.Pixel(1, 16, 16)[3], 255); // the neighbour's cell keeps its picture
    clip.enabled = true;
    Steps(clip, 2);
    EXPECT_EQ(atlas.ShownPicture(0), 2);
}

// A still shows its picture on the first step and keeps it.
TEST(VideoClipState, StillShowsItsOnePicture) {
    VideoTestAtlas atlas({"still.bpg"}, 40, 40);
    Steps(*atlas.clips[0], 5);
    EXPECT_EQ(atlas.ShownPicture(0), 0);
    Steps(*atlas.clips[0], 5);
    EXPECT_EQ(atlas.ShownPicture(0), 0);
}
