#include "nimbar/effects/video/VideoWorkers.h"

#include "nimbar/effects/video/VideoClipState.h"
#include "effects/video/VideoTestClips.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

void ExpectNothingListed(const VideoTestAtlas& atlas) {
    for (const auto& clip : atlas.clips) {
        EXPECT_EQ(clip->stepsToRun.load(), 0);
        EXPECT_EQ(clip->next, nullptr);
    }
}

} // namespace

// A job queued right after Start runs (no lost wake-up); the first user's
// start launches the workers, a second finds them running; a stop by either
// joins them and the survivor's later jobs are refused, its waits end.
TEST(VideoWorkers, SharedByTwoUsersUntilEitherStops) {
    VideoWorkers workers;
    EXPECT_FALSE(workers.IsRunning());
    VideoTestAtlas first({"clip64x36.bpg"}, 64, 36), second({"clip64x36.bpg"}, 64, 36);
    ASSERT_TRUE(workers.Start());
    workers.Enqueue(0, first.clips[0].get(), 1);
    EXPECT_TRUE(workers.IsRunning()); // the second user's start is skipped
    workers.Enqueue(1, second.clips[0].get(), 3);
    workers.WaitForEmptyLists();
    EXPECT_EQ(first.ShownPicture(0), 0);
    EXPECT_EQ(second.ShownPicture(0), 1);
    ExpectNothingListed(first);
    ExpectNothingListed(second);

    workers.Stop();
    EXPECT_FALSE(workers.IsRunning());
    workers.Enqueue(1, second.clips[0].get(), 2);
    EXPECT_EQ(second.clips[0]->stepsToRun.load(), 0);
    workers.WaitForEmptyLists();
    EXPECT_EQ(second.ShownPicture(0), 1);
}

// Stop lets the running job finish its steps, abandons the queued ones and
// leaves nothing listed or counted; the next Start runs none of them.
TEST(VideoWorkers, StopLeavesNothingListedOrCounted) {
    VideoWorkers workers;
    VideoTestAtlas atlas({"noise320x180.bpg", "noise320x180.bpg", "noise320x180.bpg", "clip64x36.bpg"}, 320, 180);
    ASSERT_TRUE(workers.Start());
    for (size_t i = 0; i < atlas.clips.size(); ++i) workers.Enqueue(0, atlas.clips[i].get(), 5);
    workers.Stop();
    ExpectNothingListed(atlas);
    workers.WaitForEmptyLists();
    const int shownBefore = atlas.ShownPicture(3);
    ASSERT_TRUE(workers.Start());
    workers.WaitForEmptyLists();
    EXPECT_EQ(atlas.ShownPicture(3), shownBefore);
    workers.Stop();
}

// A clip queued again the moment its count reaches 0 (as the first update
// does with a pre-roll) is linked once: no job is lost and every wait ends.
TEST(VideoWorkers, RequeuedAsItsCountReachesZero) {
    VideoWorkers workers;
    VideoTestAtlas atlas({"clip64x36.bpg", "still.bpg"}, 64, 36);
    VideoClipState& clip = *atlas.clips[0];
    VideoClipState& other = *atlas.clips[1];
    ASSERT_TRUE(workers.Start());
    int queued = 0;
    for (int round = 0; round < 200; ++round) {
        workers.Enqueue(2, &clip, 1);
        workers.Enqueue(2, &other, 2); // behind it in the same list
        ++queued;
        while (clip.stepsToRun.load() > 0) std::this_thread::yield();
    }
    workers.WaitForEmptyLists();
    ExpectNothingListed(atlas);
    // The same 200 steps inline leave the same picture.
    VideoTestAtlas inline_({"clip64x36.bpg"}, 64, 36);
    for (int i = 0; i < queued; ++i) DecodeDueFrames(*inline_.clips[0]);
    EXPECT_EQ(atlas.ShownPicture(0), inline_.ShownPicture(0));
    workers.Stop();
}

// Threads that cannot start leave the pool stopped: nothing is queued and
// the caller decodes inline.
TEST(VideoWorkers, AThreadThatCannotStartStopsThePool) {
    VideoWorkers workers(3);
    EXPECT_FALSE(workers.Start());
    EXPECT_FALSE(workers.IsRunning());
    VideoTestAtlas atlas({"still.bpg"}, 32, 32);
    workers.Enqueue(0, atlas.clips[0].get(), 1);
    ExpectNothingListed(atlas);
    workers.WaitForEmptyLists();
}

// Many cycles of two users of one-picture clips: one starts and stops the
// pool while the other queues and waits. Every wait ends and nothing stays
// listed.
TEST(VideoWorkers, OneUserStopsWhileTheOtherQueuesAndWaits) {
    VideoWorkers workers;
    VideoTestAtlas atlas({"still.bpg", "still.bpg", "still.bpg", "still.bpg", "still.bpg", "still.bpg",
                          "still.bpg", "still.bpg"},
                         32, 32);
    std::atomic<bool> done{false};
    std::thread queuer([&] {
        while (!done.load()) {
            for (int slot = 0; slot < VideoWorkers::kSlotCount; ++slot) {
                workers.Enqueue(slot, atlas.clips[static_cast<size_t>(slot)].get(), 1 + slot % 5);
            }
            workers.WaitForEmptyLists();
        }
    });
    for (int cycle = 0; cycle < 150; ++cycle) {
        workers.Start();
        std::this_thread::yield();
        workers.Stop();
    }
    done.store(true);
    queuer.join();
    workers.Stop();
    ExpectNothingListed(atlas);
}
