// The nested clock of fxSequence played frame by frame: its scale, its start
// offset, a loop restart's jump, the end holding, stop and kill, the order of
// the nested updates among their neighbours, and the lookups from inside.
// nest/child.seq holds drawing probes First (ticks 0..59), Second (60..119)
// and Third (120..239).
#include "nimbar/sequence/fxSequence.h"

#include "effects/buffers/BufferEffectTestSupport.h"
#include "nimbar/effects/camera/fxCamera.h"
#include "nimbar/effects/camera/fxCameraReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace buffer_test;
using namespace sequence_test;

namespace {

constexpr float kNestedEnd = 239.0f / 60.0f;

std::string Nest(const char* extra = "", int start = 0, int end = 600) {
    return Item("fxSequence", std::string(R"("Name": "Nest", "Sequence File": "nest/child.seq")") + extra, start, end);
}

fxSequence& NestOf(Sequence& outer) { return dynamic_cast<fxSequence&>(*outer.FindEffectByName("Nest")); }

// Frames of `step` seconds after a first frame of 0 that starts the items.
void Play(Sequence& outer, int frames, float step) {
    PlayFrame(outer, 0.0f);
    EndFrame();
    for (int i = 0; i < frames; ++i) {
        PlayFrame(outer, step);
        EndFrame();
    }
}

} // namespace

TEST_F(BufferEffectGl, fxSequenceRunsItsClockAtTimeScaleAndHoldsItOnANonFiniteOne) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float scale;
        float after2s; // nested clock after the item ran 2 s
    };
    for (const Case& c : {Case{1.0f, 2.0f}, Case{0.5f, 1.0f}, Case{0.0f, 0.0f}, Case{nan, 0.0f}, Case{-inf, 0.0f}}) {
        SCOPED_TRACE(c.scale);
        auto outer = PlayedSequence(Timeline(Nest()));
        fxSequence& nest = NestOf(*outer);
        nest.TimeScale = c.scale; // as a driver may set it
        Play(*outer, 4, 0.5f);
        EXPECT_FLOAT_EQ(nest.localTime, 2.0f);
        EXPECT_FLOAT_EQ(nest.nested.time, c.after2s);
        // A finite scale again: the clock moves on from where it held.
        nest.TimeScale = 1.0f;
        PlayFrame(*outer, 0.25f);
        EndFrame();
        EXPECT_FLOAT_EQ(nest.nested.time, c.after2s + 0.25f);
        EXPECT_TRUE(std::isfinite(nest.nested.time));
    }
}

TEST_F(BufferEffectGl, fxSequenceStartsItsClockFrameSeekAheadAndAtMostAtItsEnd) {
    struct Case {
        int seek;
        float start;
        const char* playing; // the nested probe that plays at the start
    };
    for (const Case& c : {Case{0, 0.0f, "First"}, Case{120, 2.0f, "Third"}, Case{1000, kNestedEnd, "Third"},
                          Case{-60, 0.0f, "First"}}) {
        SCOPED_TRACE(c.seek);
        auto outer = PlayedSequence(Timeline(Nest(FormatString(R"(, "FrameSeek": %d)", c.seek).c_str())));
        fxSequence& nest = NestOf(*outer);
        Play(*outer, 0, 0.0f);
        EXPECT_FLOAT_EQ(nest.nested.time, c.start);
        EXPECT_EQ(nest.nested.FindEffectByName(c.playing)->state, 3);
    }
}

TEST_F(BufferEffectGl, fxSequenceJumpsItsClockByTheScaledSeekAfterALoopRestart) {
    // The outer timeline loops over 2 s .. 4 s; the nested item starts at 1 s.
    auto outer = PlayedSequence(Timeline(Nest(R"(, "TimeScale": 0.5)", 60, 600)));
    outer->looping = true;
    outer->loopStartTick = 120;
    outer->loopEndTick = 240;
    fxSequence& nest = NestOf(*outer);
    Play(*outer, 5, 1.0f); // the fifth second passes the loop end: restart at 2 s, clocks reset
    EXPECT_FLOAT_EQ(outer->time, 2.0f);
    EXPECT_FLOAT_EQ(nest.nested.time, 0.0f);
    EXPECT_EQ(nest.pendingSeek, 60) << "a second into its item";
    PlayFrame(*outer, 0.0f);
    EndFrame();
    EXPECT_FLOAT_EQ(nest.localTime, 1.0f);
    EXPECT_FLOAT_EQ(nest.nested.time, 0.5f) << "TimeScale x the seek step";
}

TEST_F(BufferEffectGl, fxSequenceHoldsItsLastPictureAfterItsEndAndStopsAndEmptiesWithItsItem) {
    // A longer item keeps the outer timeline playing after the nested item's end.
    auto outer = PlayedSequence(TimelineOfTracks(Track(Nest("", 0, 599)) + "," +
                                                 Track(Item("fxProbe", R"("Name": "Long")", 0, 1200))));
    fxSequence& nest = NestOf(*outer);
    Play(*outer, 5, 1.0f);
    EXPECT_FALSE(nest.nested.playing) << "passed its end";
    EXPECT_FLOAT_EQ(nest.nested.time, kNestedEnd);
    fxBase& third = *nest.nested.FindEffectByName("Third");
    EXPECT_EQ(third.state, 3) << "the item covering the end plays on";
    EXPECT_FLOAT_EQ(third.localTime, 119.0f / 60.0f);
    EXPECT_EQ(nest.nested.FindEffectByName("First")->state, 1);
    Calls().clear();
    Play(*outer, 1, 1.0f);
    EXPECT_EQ(Calls(), (CallLog{"Third OnUpdate", "Third OnUpdate"})) << "with a zero step";
    EXPECT_NEAR(third.step, 0.0f, 1e-6f);

    // The outer item ends: OnStop.
    Play(*outer, 4, 1.0f);
    EXPECT_EQ(nest.state, 2);
    EXPECT_EQ(third.state, 1);
    // OnKillDemo empties the nested timeline.
    outer->SetAllEffectStates(0);
    EXPECT_TRUE(nest.nested.tracks.empty());
}

TEST_F(BufferEffectGl, fxSequenceUpdatesItsNestedItemsBetweenItsNeighboursAtTheRootsTime) {
    const char* on = R"("Enabled": true)";
    auto outer = PlayedSequence(TimelineOfTracks(Track(Item("fxProbe", std::string(R"("Name": "Before", )") + on)) +
                                                 "," + Track(Nest(R"(, "TimeScale": 0.5)")) + "," +
                                                 Track(Item("fxProbe", std::string(R"("Name": "After", )") + on))));
    Play(*outer, 3, 0.5f);
    Calls().clear();
    PlayFrame(*outer, 0.1f);
    EndFrame();
    EXPECT_EQ(Calls(), (CallLog{"Before OnUpdate", "First OnUpdate", "After OnUpdate"}));
    fxBase& first = *NestOf(*outer).nested.FindEffectByName("First");
    EXPECT_FLOAT_EQ(first.localTime, 0.8f);
    EXPECT_FLOAT_EQ(first.GetRootTime(), 1.6f) << "the outermost timeline's time";
}

TEST_F(BufferEffectGl, fxSequenceInnerLookupsFindTheParentsCameraButNotItsViewports) {
    auto outer = PlayedSequence(TimelineOfTracks(Track(Item("fxCamera", R"("Name": "Main Camera")")) + "," +
                                                 Track(Item("fxSequence", R"("Name": "Nest")"))));
    fxSequence& nest = NestOf(*outer);
    nest.nested.Parse(ParseOrFail(Timeline(
                          Item("fxProbe", R"("Name": "Viewport User", "Viewport/FxIn": "Main Camera")") + "," +
                          Item("fxCameraReference", R"("Name": "Follower", "FxCamera": "Main Camera")"))),
                      true, false);
    EXPECT_EQ(nest.nested.FindEffectByName("Viewport User")->FxInEffect, nullptr) << "viewports look in their own timeline";
    auto& follower = dynamic_cast<fxCameraReference&>(*nest.nested.FindEffectByName("Follower"));
    EXPECT_EQ(follower.camera.Get(), outer->FindEffectByName("Main Camera"));
    EXPECT_EQ(nest.nested.FindEffect("Main Camera", nullptr, true), outer->FindEffectByName("Main Camera"));
    EXPECT_EQ(nest.nested.FindEffect("Main Camera", nullptr, false), nullptr);
}
