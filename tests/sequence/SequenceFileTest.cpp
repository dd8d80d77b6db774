// Sequence files: loading outcomes, the file dialect, the legacy form, and
// malformed files, which must never end the process.
#include "nimbar/sequence/Sequence.h"

#include "nimbar/sequence/SequenceItem.h"
#include "nimbar/sequence/SequenceTrack.h"
#include "nimbar/sequence/SequenceTrackFps.h"
#include "nimbar/core/Log.h"
#include "sequence/SequenceTestEffects.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using namespace sequence_test;

namespace {

// Searches all the text logged so far, not just the last line. A test that checks a message
// therefore clears the log first; otherwise a line left by an earlier load could satisfy the
// check, or break one that expects silence.
bool Logged(const std::string& text) { return Log::Get().GetText().find(text) != std::string::npos; }

} // namespace

// The same file is loaded as a root and as a nested timeline. Both keep the file's rate in their
// own members, but only the root load writes it to the global ticksPerSecond: 140 x 24 / 60 = 56.
TEST(SequenceFile, ARootLoadSetsTheRateAndANestedLoadLeavesIt) {
    RegisterProbeClasses();
    for (const bool root : {true, false}) {
        SCOPED_TRACE(root);
        // Set inside the loop so that the nested round starts from 60 again, not from the 56 the
        // root round put into the global.
        ScopedTickRate rate(60.0f);
        Sequence sequence(root ? 1 : 0);
        ASSERT_TRUE(sequence.LoadSequence("sequence/rate140x24.seq", true, root));
        EXPECT_EQ(ticksPerSecond, root ? 56.0f : 60.0f);
        EXPECT_EQ(sequence.FramerateBPM, 140);
        EXPECT_EQ(sequence.FramerateSubdiv, 24);
        EXPECT_EQ(sequence.path, "sequence/rate140x24.seq");
    }
}

TEST(SequenceFile, LoadSequenceOutcomes) {
    // LoadSequence is called directly here, so the probe classes have to be known first: an item
    // whose class is unknown is dropped, and EffectAt would then have nothing to return.
    RegisterProbeClasses();
    ScopedTickRate rate(60.0f);
    // One timeline goes through all the loads below. The failing loads are judged against the
    // state the first one left, so the order of the steps matters.
    Sequence sequence(0);

    ASSERT_TRUE(sequence.LoadSequence("sequence/rate140x24.seq", false, false));
    EXPECT_EQ(EffectAt(sequence, 0, 0).state, 0) << "initEffects false leaves the effects in state 0";
    EXPECT_FALSE(sequence.initEffects);
    EXPECT_EQ(ticksPerSecond, 60.0f) << "setGlobalRate false keeps the rate";
    EXPECT_EQ(sequence.endTick, 111);

    for (const char* path : {"sequence/missing.seq", "sequence/empty.seq"}) {
        SCOPED_TRACE(path);
        // Both flags are on, unlike in the first load. Had a failing load gone on regardless, it
        // would show as an effect in state 1 or as a changed rate. An empty file counts as a
        // failure just like a missing one.
        EXPECT_FALSE(sequence.LoadSequence(path, true, true));
        EXPECT_EQ(sequence.path, "sequence/rate140x24.seq") << "nothing changes";
        ASSERT_EQ(sequence.tracks.size(), 1u);
        EXPECT_EQ(EffectAt(sequence, 0, 0).state, 0);
        EXPECT_EQ(ticksPerSecond, 60.0f);
    }

    ASSERT_TRUE(sequence.LoadSequence("sequence/rate140x24.seq", true, false));
    EXPECT_EQ(EffectAt(sequence, 0, 0).state, 1) << "initEffects brings every effect to state 1";
    EXPECT_TRUE(sequence.initEffects);
}

TEST(SequenceFile, AMissingOrEmptyRootFileIsLoggedWithItsPath) {
    struct Case {
        int rootFlag;
        const char* path;
        bool logged;
    };
    // The third case repeats the path of the first with the root flag off: a nested timeline
    // reports a missing file through its return value alone.
    for (const Case& c : {Case{1, "sequence/missing.seq", true}, Case{1, "sequence/empty.seq", true},
                          Case{0, "sequence/missing.seq", false}}) {
        SCOPED_TRACE(c.path);
        // Needed in every round: the first case logs the very line that the third expects not to
        // find.
        Log::Get().Clear();
        Sequence sequence(c.rootFlag);
        // The rate flag is true in all three cases, so what decides about logging is the flag
        // given to the constructor, not the arguments of the load.
        EXPECT_FALSE(sequence.LoadSequence(c.path, true, true));
        EXPECT_EQ(Logged(std::string("[Sequence] Couldn't read the sequence file \"") + c.path + "\""), c.logged)
            << Log::Get().GetText();
    }
}

TEST(SequenceFile, CarriageReturnsAreRemovedBeforeParsing) {
    RegisterProbeClasses();
    Sequence sequence(0);
    ASSERT_TRUE(sequence.LoadSequence("sequence/crlf.seq", false, false));
    ASSERT_EQ(sequence.tracks.size(), 1u);
    // The comparison is exact, so a carriage return left inside the name would fail it.
    EXPECT_EQ(sequence.tracks[0]->name, "Intro");
    EXPECT_EQ(sequence.tracks[0]->items.size(), 1u);
}

TEST(SequenceFile, ReadsCommentsTrailingCommasTruncatedNumbersAndNulls) {
    ScopedTickRate rate(60.0f);
    auto sequence = ParseSequence(R"({
        // comments are ignored
        "FramerateBPM": 140.9, /* numbers are cut toward zero */ "FramerateSubdiv": 24,
        "Tracks": [
            {"Name": null, "Color": null, "Type": null, "Enabled": null, "Items": [
                {"FrameStart": 1.9, "FrameEnd": -2.9, "FX": {"Class": "fxProbe"}},
                {"FrameStart": null, "FrameEnd": null, "FX": {"Class": "fxProbe"}},
                {"FX": {"Class": "fxProbe"}},
            ],},
        ],
    })",
                                  false, true);
    // Shows that 140.9 was cut before the rate was worked out: 140 x 24 / 60 is 56, while 140.9
    // would give 56.36.
    EXPECT_EQ(ticksPerSecond, 56.0f);
    ASSERT_EQ(sequence->tracks.size(), 1u);
    const SequenceTrack& track = *sequence->tracks[0];
    EXPECT_FALSE(track.name.has_value()) << "a null track key counts as missing";
    EXPECT_EQ(track.color, 0);
    EXPECT_EQ(track.type, 0);
    ASSERT_EQ(track.items.size(), 3u);
    struct Span {
        int32_t start, end;
    };
    // Cutting toward zero turns 1.9 into 1 and -2.9 into -2, where rounding down would give -3.
    // The second item has null ticks and reads 0 and 0; the third has no ticks at all and gets the
    // default span 0 to 600.
    const Span spans[] = {{1, -2}, {0, 0}, {0, 600}}; // any other null reads 0
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(track.items[i].FrameStart, spans[i].start);
        EXPECT_EQ(track.items[i].FrameEnd, spans[i].end);
        // The items have no flag of their own in this text, and a track switched off hands that on
        // to its items. True here means the track's null "Enabled" was taken as missing, not as
        // false.
        EXPECT_TRUE(track.items[i].Enabled);
    }
}

TEST(SequenceFile, ReadsTheLegacyItemsWhenThereAreNoTracks) {
    ScopedTickRate rate(60.0f);
    // A missing, an empty and a null "Tracks" must all lead to the legacy list. In that list the
    // span stands among the effect's properties, not beside the effect.
    for (const char* tracks : {"", R"("Tracks": [], )", R"("Tracks": null, )"}) {
        SCOPED_TRACE(tracks);
        auto sequence = ParseSequence(std::string("{") + tracks + R"("Items": [
            {"Class": "fxProbe", "Properties": {"Name": "L1", "FrameStart": 60, "FrameEnd": 119}},
            {"Class": "fxNoSuchClass", "Properties": {"Name": "Lost"}},
            {"Class": "fxProbe", "Properties": {"Name": "L2"}}]})");
        // The unknown class between the two probes leaves no empty track behind, so L2 is on track
        // 1, not 2.
        ASSERT_EQ(sequence->tracks.size(), 2u) << "one track per effect; unknown classes are skipped";
        const SequenceItem& first = sequence->tracks[0]->items.at(0);
        const SequenceItem& second = sequence->tracks[1]->items.at(0);
        EXPECT_EQ(first.effect->Name, "L1");
        EXPECT_EQ(first.FrameStart, 60);
        EXPECT_EQ(first.FrameEnd, 119);
        EXPECT_EQ(second.FrameStart, 0);
        EXPECT_EQ(second.FrameEnd, 600);
        EXPECT_TRUE(second.Enabled);
        // The larger of the two ends, 119 and the default 600 of L2.
        EXPECT_EQ(sequence->endTick, 600);
        EXPECT_EQ(second.effect->state, 1);
    }
}

// The end tick of the legacy form is worked out once, after the last item, as
// for tracks: so the loop end follows the items, not the ten seconds an empty
// timeline would end at.
TEST(SequenceFile, TheLegacyFormSetsEndAndLoopEndOnceFromAllItems) {
    ScopedTickRate rate(60.0f);
    auto sequence = ParseSequence(R"({"Items": [
        {"Class": "fxProbe", "Properties": {"Name": "L1", "FrameStart": 0, "FrameEnd": 1200}},
        {"Class": "fxProbe", "Properties": {"Name": "L2", "FrameStart": 100, "FrameEnd": 900}}]})");
    ASSERT_EQ(sequence->tracks.size(), 2u);
    // The item that ends last comes first in the list, so an end taken from the last item read
    // would be 900, not 1200.
    EXPECT_EQ(sequence->endTick, 1200);
    EXPECT_EQ(sequence->loopEndTick, 1200);
}

// One track is enough to rule the legacy items out, even if it holds nothing. Only a "Tracks"
// without any element lets them in.
TEST(SequenceFile, TracksWinOverLegacyItems) {
    auto sequence = ParseSequence(R"({"Tracks": [{"Items": []}], "Items": [{"Class": "fxProbe"}]})");
    ASSERT_EQ(sequence->tracks.size(), 1u);
    EXPECT_TRUE(sequence->tracks[0]->items.empty());
}

TEST(SequenceFile, MalformedMembersReadAsAbsentAndNeverEndTheProcess) {
    ScopedTickRate rate(60.0f);
    struct Case {
        const char* document;
        size_t tracks;
        size_t items;      // on the first track
        int32_t frameEnd;  // of its first item
        int32_t bpm;
    };
    // A number of the wrong type or outside the 32-bit range reads as absent, not clamped:
    // 5000000000 is above 2147483647, so the end falls back to 600 and the BPM to 120. Each
    // element of "Tracks" makes a track, even "x" or 5, hence five tracks in that row, whereas an
    // item without a usable class makes none. A "Tracks" that is the number 5 counts as missing,
    // so the legacy item is read.
    for (const Case& c : std::initializer_list<Case>{
             {R"({"Tracks": [{"Items": [{"FrameEnd": "x", "FX": {"Class": "fxProbe"}}]}]})", 1, 1, 600, 120},
             {R"({"Tracks": [{"Items": [{"FrameEnd": 5000000000, "FX": {"Class": "fxProbe"}}]}]})", 1, 1, 600, 120},
             {R"({"Tracks": [{"Items": [{"FrameEnd": -1e300, "FX": {"Class": "fxProbe"}}]}]})", 1, 1, 600, 120},
             {R"({"FramerateBPM": 5000000000, "Tracks": [{}]})", 1, 0, 0, 120},
             {R"({"FramerateBPM": "fast"})", 0, 0, 0, 120},
             {R"({"Tracks": ["x", 5, null, [1], true]})", 5, 0, 0, 120},
             {R"({"Tracks": 5, "Items": [{"Class": "fxProbe"}]})", 1, 1, 600, 120},
             {R"({"Tracks": {"a": {}}})", 0, 0, 0, 120},
             {R"({"Tracks": [{"Items": {"FX": {"Class": "fxProbe"}}}]})", 1, 0, 0, 120},
             {R"({"Tracks": [{"Items": [5, "x", null, [], {"FX": 5}, {"FX": {"Class": 7}}]}]})", 1, 0, 0, 120},
             {R"({"Tracks": [{"Type": 1, "Fps": {"f": 1, "dt": 0.1}}]})", 1, 0, 0, 120},
             {R"({"Tracks": [{"Type": 1, "Fps": [5, "x", null, {"f": "x", "dt": "y"}]}]})", 1, 0, 0, 120},
             {R"({"Tracks": [{"Name": 5, "Color": "red", "Type": "x", "Enabled": "yes",
                              "Items": [{"FX": {"Class": "fxProbe", "Properties": 3}}]}]})", 1, 1, 600, 120},
             {R"({"Items": 7})", 0, 0, 0, 120},
         }) {
        SCOPED_TRACE(c.document);
        auto sequence = ParseSequence(c.document);
        ASSERT_EQ(sequence->tracks.size(), c.tracks);
        EXPECT_EQ(sequence->FramerateBPM, c.bpm);
        // Without a track there is no first one to look at below.
        if (c.tracks == 0) continue;
        const SequenceTrack& track = *sequence->tracks[0];
        ASSERT_EQ(track.items.size(), c.items);
        // Rows without items carry 0 as a filler for the frame end; there is no item to compare it
        // with.
        if (c.items) {
            EXPECT_EQ(track.items[0].FrameEnd, c.frameEnd);
        }
        EXPECT_TRUE(track.IsEnabled());
    }
}

TEST(SequenceFile, ADocumentThatIsNotAnObjectGivesAnEmptyTimelineWithALogLine) {
    ScopedTickRate rate(60.0f);
    for (const char* document : {"[1, 2]", "\"text\"", "42", "true", "null"}) {
        SCOPED_TRACE(document);
        Log::Get().Clear();
        auto sequence = ParseSequence(document, true, true);
        EXPECT_TRUE(sequence->tracks.empty());
        // With no track at all the end stays 0; the ten-second default of 600 ticks needs at least
        // one track.
        EXPECT_EQ(sequence->endTick, 0);
        EXPECT_EQ(ticksPerSecond, 60.0f) << "the default rates";
        EXPECT_TRUE(Logged("does not hold a JSON object")) << Log::Get().GetText();
    }
}

TEST(SequenceFile, ATruncatedFilePlaysTheTracksReadBeforeTheCutWithALogLine) {
    RegisterProbeClasses();
    ScopedTickRate rate(60.0f);
    Log::Get().Clear();
    Sequence sequence(1);
    // This track has to be gone after the load: the count of two below leaves room only for those
    // of the file.
    sequence.AddTrack();
    // Two tracks, then the file stops inside the class name of the second track's second item.
    ASSERT_TRUE(sequence.LoadSequence("sequence/truncated.seq", true, true));
    EXPECT_TRUE(Logged("[Sequence] \"sequence/truncated.seq\" is not valid JSON")) << Log::Get().GetText();
    // The cut text still begins as an object, so it gets the message for invalid JSON and not the
    // one for a wrong top-level value.
    EXPECT_FALSE(Logged("does not hold a JSON object")) << Log::Get().GetText();
    EXPECT_EQ(ticksPerSecond, 56.0f) << "the rates before the cut: 140 x 24 / 60";
    ASSERT_EQ(sequence.tracks.size(), 2u);
    EXPECT_EQ(sequence.tracks[0]->name, "One");
    EXPECT_EQ(sequence.tracks[1]->name, "Two");
    ASSERT_EQ(sequence.tracks[0]->items.size(), 1u);
    ASSERT_EQ(sequence.tracks[1]->items.size(), 1u) << "the item cut in its class name names no class";
    EXPECT_EQ(EffectAt(sequence, 0, 0).Name, "First");
    EXPECT_EQ(EffectAt(sequence, 1, 0).Name, "Second");
    EXPECT_EQ(sequence.endTick, 240);

    // They play: at 1 s (tick 56) only the first item has started.
    sequence.playing = true;
    sequence.Update(1.0f);
    // The load left both effects in state 1, and nothing starts the timeline as a whole here. The
    // update itself takes the first effect on to state 3, while the second stays at 1 until its
    // own span is reached.
    EXPECT_EQ(EffectAt(sequence, 0, 0).state, 3);
    EXPECT_EQ(EffectAt(sequence, 1, 0).state, 1);
    // Steps add up: 1 s + 2 s = 3 s, and 3 x 56 is tick 168.
    sequence.Update(2.0f);
    EXPECT_EQ(EffectAt(sequence, 0, 0).state, 2) << "tick 168 is past its span 0..120";
    EXPECT_EQ(EffectAt(sequence, 1, 0).state, 3);
}

TEST(SequenceFile, AFileThatIsNotJsonGivesAnEmptyTimelineWithALogLine) {
    RegisterProbeClasses();
    for (const char* path : {"sequence/notjson.seq", "sequence/array.seq"}) {
        SCOPED_TRACE(path);
        Log::Get().Clear();
        Sequence sequence(1);
        sequence.AddTrack();
        // The result tells whether there was text to read, not whether it made sense. Unlike a
        // missing or empty file, this one replaces the timeline: the track added above goes and
        // the path is taken over.
        EXPECT_TRUE(sequence.LoadSequence(path, true, false)) << "the file was there";
        EXPECT_TRUE(sequence.tracks.empty());
        EXPECT_EQ(sequence.path, path);
        // Only the start of the line is compared, so the check holds whatever reason the line goes
        // on to give for each file.
        EXPECT_TRUE(Logged(std::string("[Sequence] \"") + path + "\"")) << Log::Get().GetText();
    }
}

TEST(SequenceFile, AnUnusableRateIsIgnoredWithALogLine) {
    struct Case {
        const char* rates;
        float ticksPerSecond;
    };
    // The rate is BPM x subdivision / 60 and must lie above 0 and not above 10000: 20000 x 30 / 60
    // is exactly 10000 and passes, 20001 x 30 / 60 is 10000.5 and does not. There is no lower
    // bound but zero, as 1 x 1 / 60 shows.
    for (const Case& c : std::initializer_list<Case>{
             {R"("FramerateBPM": 2147483647, "FramerateSubdiv": 2147483647)", 50.0f}, // the int product overflows
             {R"("FramerateBPM": 0)", 50.0f},                                          // a division by zero
             {R"("FramerateBPM": null)", 50.0f},                                       // null reads 0
             {R"("FramerateBPM": -120)", 50.0f},                                       // every span before the start
             {R"("FramerateBPM": 120, "FramerateSubdiv": -30)", 50.0f},
             {R"("FramerateBPM": 20001, "FramerateSubdiv": 30)", 50.0f}, // above 10000 ticks per second
             {R"("FramerateBPM": 20000, "FramerateSubdiv": 30)", 10000.0f},
             {R"("FramerateBPM": 1, "FramerateSubdiv": 1)", 1.0f / 60.0f},
         }) {
        SCOPED_TRACE(c.rates);
        // No accepted row gives 50, so finding 50 afterwards means that the old rate was kept.
        ScopedTickRate rate(50.0f);
        Log::Get().Clear();
        ParseSequence(std::string("{") + c.rates + "}", false, true);
        EXPECT_FLOAT_EQ(ticksPerSecond, c.ticksPerSecond);
        // Checks both ways: a refused rate must be logged, and an accepted one must not be.
        EXPECT_EQ(Logged("gives no usable rate, keeping 50 ticks per second"), c.ticksPerSecond == 50.0f)
            << Log::Get().GetText();
    }
}

TEST(SequenceFile, FrameTimeSamplesAreSizedFromTheFilesOwnEndTick) {
    ScopedTickRate rate(60.0f);
    Log::Get().Clear();
    // A new timeline: its end tick is 0 while the tracks are read.
    auto sequence = ParseSequence(R"({"Tracks": [
        {"Type": 1, "Fps": [{"f": 5, "dt": 0.02}, {"f": 5, "dt": 0.03}, {"f": 119, "dt": 0.01},
                            {"f": 120, "dt": 0.5}, {"f": -1, "dt": 0.1}, {"f": 7, "dt": 0}, {"f": 8}]},
        {"Items": [)" + ProbeItem("A", 0, 120) + "]}]}");
    // The frame-time track stands before the item that sets this end, so its samples can only be
    // fitted once all tracks are read.
    EXPECT_EQ(sequence->endTick, 120);
    const auto& fps = dynamic_cast<const SequenceTrackFps&>(*sequence->tracks[0]);
    ASSERT_EQ(fps.samples.size(), 120u) << "ticks 0 to 119";
    EXPECT_FLOAT_EQ(fps.samples[5], 0.03f) << "the longer of two samples";
    EXPECT_FLOAT_EQ(fps.samples[119], 0.01f);
    EXPECT_EQ(fps.samples[7], 0.0f);
    EXPECT_EQ(fps.samples[8], 0.0f);
    // Only the sample at tick 120 is counted as too late. Those with a negative tick, a zero time
    // or no time are dropped without being counted.
    EXPECT_TRUE(Logged("1 frame-time samples at tick 120 or later ignored")) << Log::Get().GetText();
}

TEST(SequenceFile, AHugeEndTickNeverSizesTheFrameTimesBeyondTheirSamples) {
    ScopedTickRate rate(60.0f);
    Log::Get().Clear();
    auto sequence = ParseSequence(R"({"Tracks": [
        {"Type": 1, "Fps": [{"f": 10, "dt": 0.02}, {"f": 5000000, "dt": 0.02}, {"f": 1e10, "dt": 0.02}]},
        {"Items": [)" + ProbeItem("A", 0, INT_MAX) + "]}]}");
    const auto& fps = dynamic_cast<const SequenceTrackFps&>(*sequence->tracks[0]);
    // The size follows the last sample kept, 10 + 1, not the end tick, which would ask for over
    // two thousand million entries. The other two lie past the limit of 4194304, one of them even
    // past the int range, and both are counted as ignored.
    EXPECT_EQ(fps.samples.size(), 11u);
    EXPECT_TRUE(Logged("2 frame-time samples at tick 4194304 or later ignored")) << Log::Get().GetText();

    auto beforeZero = ParseSequence(R"({"Tracks": [{"Type": 1, "Fps": [{"f": 1, "dt": 0.02}]},
        {"Items": [)" + ProbeItem("A", INT_MIN, INT_MIN) + "]}]}");
    EXPECT_EQ(beforeZero->endTick, INT_MIN);
    EXPECT_TRUE(dynamic_cast<const SequenceTrackFps&>(*beforeZero->tracks[0]).samples.empty())
        << "a timeline ending before tick 0 keeps no sample";
    // The end tick is negative, so the limit is held at 0 and even tick 1 is too late. The log
    // still holds the lines of the first timeline, but their count and tick differ from these.
    EXPECT_TRUE(Logged("1 frame-time samples at tick 0 or later ignored")) << Log::Get().GetText();
}

// One budget for the whole timeline: many frame-time tracks, each claiming
// the most one may keep, reserve no more together than one may alone.
TEST(SequenceFile, FrameTimeTracksShareOneSampleBudget) {
    ScopedTickRate rate(60.0f);
    Log::Get().Clear();
    // Ends with a comma, so copies can be chained in front of the item track. That track ends at
    // tick 5000000, beyond the budget, so the budget and not the end tick sets the limits.
    const std::string fps = R"({"Type": 1, "Fps": [{"f": 1, "dt": 0.02}, {"f": 3000000, "dt": 0.02}]},)";
    auto sequence = ParseSequence(R"({"Tracks": [)" + fps + fps + fps + R"({"Items": [)" +
                                  ProbeItem("A", 0, 5000000) + "]}]}");
    std::vector<size_t> sizes;
    for (size_t t = 0; t < 3; ++t) sizes.push_back(dynamic_cast<const SequenceTrackFps&>(*sequence->tracks[t]).samples.size());
    // The budget is 4194304 samples. The first track keeps ticks 0 to 3000000, which is 3000001
    // samples and leaves 1194303. For the second, tick 3000000 is now too late, so it keeps ticks
    // 0 and 1 and leaves 1194301 for the third, which does the same. The two log lines below name
    // these remainders.
    EXPECT_EQ(sizes, (std::vector<size_t>{3000001, 2, 2})) << "the later tracks keep what the budget leaves";
    EXPECT_TRUE(Logged("1 frame-time samples at tick 1194303 or later ignored")) << Log::Get().GetText();
    EXPECT_TRUE(Logged("1 frame-time samples at tick 1194301 or later ignored")) << Log::Get().GetText();
}

TEST(SequenceFile, TheMusicVolumePassReachesOnlyOpenMusic) {
    auto sequence = ParseSequence(R"({"Tracks": [{"Items": [
        {"FX": {"Class": "fxProbeMusic", "Properties": {"Name": "Open", "Open": true}}},
        {"FX": {"Class": "fxProbeMusic", "Properties": {"Name": "Closed"}}},
        {"FX": {"Class": "fxMusic", "Properties": {"Volume": 0.5}}}]}]})");
    EXPECT_EQ(static_cast<fxProbeMusic&>(EffectAt(*sequence, 0, 0)).volume, 1.0f);
    // The closed probe still has the 0.25 it was created with, which shows that the pass left it
    // alone; the open one was set to 1.
    EXPECT_EQ(static_cast<fxProbeMusic&>(EffectAt(*sequence, 0, 1)).volume, 0.25f);
    // The same open music as above, so the only thing that can keep its volume at 0.25 is the load
    // without initialisation.
    auto uninitialised = ParseSequence(R"({"Tracks": [{"Items": [
        {"FX": {"Class": "fxProbeMusic", "Properties": {"Open": true}}}]}]})",
                                       false);
    EXPECT_EQ(static_cast<fxProbeMusic&>(EffectAt(*uninitialised, 0, 0)).volume, 0.25f)
        << "the pass belongs to loads that initialise their effects";
}
