// The timeline played update by update with effect classes that note their
// calls (no GL: probes stop their per-frame update before any drawing).
#include "nimbar/sequence/Sequence.h"

#include "nimbar/sequence/SequenceItem.h"
#include "nimbar/sequence/SequenceTrack.h"
#include "sequence/SequenceTestEffects.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using namespace sequence_test;

namespace {

// Two tracks: A then C on the first, B across their meeting point on the second.
std::string ThreeItems() {
    return R"({"Tracks": [{"Items": [)" + ProbeItem("A", 0, 59) + "," + ProbeItem("C", 60, 119) +
           R"(]}, {"Items": [)" + ProbeItem("B", 30, 89) + "]}]}";
}

// Loaded and started as the application starts its timeline.
void Start(Sequence& sequence) {
    sequence.time = sequence.previousTime = sequence.looping ? sequence.loopStartTick / ticksPerSecond : 0.0f;
    sequence.playing = true;
    sequence.SetAllEffectStates(2);
    Calls().clear();
}

} // namespace

TEST(Sequence, AnItemCoversFromItsFirstTickUpToTheTickAfterItsLast) {
    ScopedTickRate rate(60.0f);
    auto sequence = ParseSequence(ThreeItems());
    Start(*sequence);
    sequence->playing = false; // the clock stays where each case puts it
    struct Case {
        float t;
        int a, c;
    };
    for (const Case& c : std::initializer_list<Case>{{0.0f, 3, 2}, {0.999f, 3, 2}, {1.0f, 2, 3}, {1.999f, 2, 3},
                                                      {2.0f, 2, 2}, {-0.001f, 2, 2}}) {
        SCOPED_TRACE(c.t);
        sequence->time = c.t;
        sequence->Update(0.0f);
        EXPECT_EQ(EffectAt(*sequence, 0, 0).state, c.a);
        EXPECT_EQ(EffectAt(*sequence, 0, 1).state, c.c);
    }
}

TEST(Sequence, StartsStopsAndStepsItemsInDrawingOrder) {
    ScopedTickRate rate(60.0f);
    auto sequence = ParseSequence(ThreeItems());
    Start(*sequence);
    sequence->Update(0.0f);
    sequence->Update(0.75f); // B enters
    sequence->Update(0.5f);  // A leaves, C enters
    EXPECT_EQ(Calls(), (CallLog{"A OnPlay", "B OnPlay", "A OnStop", "C OnPlay"}));
    EXPECT_FLOAT_EQ(EffectAt(*sequence, 0, 1).localTime, 0.25f) << "C stepped to its item-local time";
    EXPECT_FLOAT_EQ(EffectAt(*sequence, 1, 0).localTime, 0.75f);
    EXPECT_FLOAT_EQ(EffectAt(*sequence, 1, 0).step, 0.5f);
}

TEST(Sequence, ATimeStepOfZeroStillUpdatesCoveredItems) {
    ScopedTickRate rate(60.0f);
    auto sequence = ParseSequence(ThreeItems());
    Start(*sequence);
    sequence->Update(0.5f);
    fxBase& a = EffectAt(*sequence, 0, 0);
    a.localTime = 0.1f; // behind its item-local time: the next update catches it up
    sequence->Update(0.0f);
    EXPECT_FLOAT_EQ(sequence->time, 0.5f);
    EXPECT_FLOAT_EQ(a.localTime, 0.5f);
    EXPECT_FLOAT_EQ(a.step, 0.4f);
}

TEST(Sequence, DisabledItemsAndTracksChangeStateButAreNeverUpdated) {
    ScopedTickRate rate(60.0f);
    for (const char* enabled : {R"("Enabled": false,)", ""}) {
        SCOPED_TRACE(enabled);
        auto sequence = ParseSequence(std::string(R"({"Tracks": [{)") + enabled + R"("Items": [)" +
                                      ProbeItem("A", 0, 59) + "," + ProbeItem("Later", 600, 659) + "]}]}");
        Start(*sequence);
        const bool on = *enabled == '\0';
        EXPECT_EQ(sequence->tracks[0]->items[0].Enabled, on);
        sequence->Update(0.5f);
        fxBase& a = EffectAt(*sequence, 0, 0);
        EXPECT_EQ(a.state, 3);
        EXPECT_FLOAT_EQ(a.localTime, on ? 0.5f : 0.0f) << "only an enabled item's clock moves";
        sequence->Update(0.6f);
        EXPECT_EQ(a.state, 2);
        EXPECT_EQ(Calls(), (CallLog{"A OnPlay", "A OnStop"}));
    }
}

TEST(Sequence, PassingTheEndLeavesEveryEffectInStateOneAtTheEndTime) {
    ScopedTickRate rate(60.0f);
    auto sequence = ParseSequence(ThreeItems());
    Start(*sequence);
    EXPECT_EQ(sequence->endTick, 119);
    sequence->Update(1.5f);
    Calls().clear();
    sequence->Update(1.0f); // 2.5 s, past 119 / 60
    EXPECT_FALSE(sequence->playing);
    EXPECT_FLOAT_EQ(sequence->time, 119.0f / 60.0f);
    EXPECT_EQ(Calls(), (CallLog{"C OnStop", "A OnUnload", "C OnUnload", "B OnUnload"}));
    for (size_t t = 0; t < 2; ++t)
        for (const SequenceItem& item : sequence->tracks[t]->items) EXPECT_EQ(item.effect->state, 1);

    // A stopped timeline at its end brings the item covering the end back and holds it.
    Calls().clear();
    sequence->Update(1.0f);
    EXPECT_FLOAT_EQ(sequence->time, 119.0f / 60.0f);
    EXPECT_EQ(Calls(), (CallLog{"C OnLoad", "C OnPlay"}));
}

TEST(Sequence, LoopingRestartsAtTheLoopStartWithPendingSeeks) {
    ScopedTickRate rate(60.0f);
    auto sequence = ParseSequence(ThreeItems());
    sequence->SetPlayRange(45, 100);
    Start(*sequence);
    EXPECT_FLOAT_EQ(sequence->time, 0.75f);
    sequence->Update(0.0f); // A and B play
    sequence->Update(0.5f); // 1.25 s: A stops, C plays
    Calls().clear();
    sequence->Update(0.5f); // 1.75 s: B ends, and the loop end 100 / 60 is passed
    EXPECT_TRUE(sequence->playing);
    EXPECT_FLOAT_EQ(sequence->time, 0.75f);
    EXPECT_FLOAT_EQ(sequence->previousTime, 0.75f);
    EXPECT_EQ(Calls(), (CallLog{"B OnStop",                                           // the update
                                "A OnUnload", "C OnStop", "C OnUnload", "B OnUnload", // all to state 1
                                "A OnLoad", "C OnLoad", "B OnLoad",                   // all to state 2
                                "A OnPlay", "B OnPlay"}));                            // those covering 0.75 s
    fxBase& a = EffectAt(*sequence, 0, 0);
    fxBase& b = EffectAt(*sequence, 1, 0);
    EXPECT_EQ(a.pendingSeek, 45);
    EXPECT_EQ(b.pendingSeek, 15);
    EXPECT_EQ(EffectAt(*sequence, 0, 1).state, 2);

    Calls().clear();
    sequence->Update(0.0f); // the seeks happen in the next update
    EXPECT_EQ(Calls(), (CallLog{"A OnSeek 45", "B OnSeek 15"}));
    EXPECT_FLOAT_EQ(a.localTime, 0.75f);
    EXPECT_FLOAT_EQ(b.localTime, 0.25f);
    EXPECT_EQ(a.pendingSeek, -1);
}

TEST(Sequence, SetPlayRangeFollowsItsRules) {
    struct Case {
        int32_t loopStart, loopEnd; // before
        int32_t start, end;
        int32_t newStart, newEnd;
    };
    // End tick 119 throughout.
    for (const Case& c : std::initializer_list<Case>{
             {0, 119, 30, 90, 30, 90},   // a plain range
             {30, 90, 30, 90, 0, 119},   // the current start resets to 0, the current end to the end tick
             {0, 119, 10, -1, 10, 119},  // a negative end is the end tick
             {0, 60, 70, 80, 0, 80},     // a start at or past the loop end is refused
             {50, 119, 20, 10, 20, 119}, // an end at or before the new start is refused
         }) {
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.end);
        Sequence sequence(0);
        sequence.endTick = 119;
        sequence.loopStartTick = c.loopStart;
        sequence.loopEndTick = c.loopEnd;
        sequence.time = 1.25f;
        sequence.SetPlayRange(c.start, c.end);
        EXPECT_EQ(sequence.loopStartTick, c.newStart);
        EXPECT_EQ(sequence.loopEndTick, c.newEnd);
        EXPECT_TRUE(sequence.looping);
        EXPECT_EQ(sequence.time, 1.25f) << "the clock does not move";
    }
}

TEST(Sequence, EndTickIsTenSecondsWhenEveryItemEndsAtZero) {
    ScopedTickRate rate(60.0f);
    EXPECT_EQ(ParseSequence(R"({"Tracks": [{"Items": [)" + ProbeItem("A", 0, 0) + "]}]}")->endTick, 600);
    EXPECT_EQ(ParseSequence(R"({"Tracks": [{}]})")->endTick, 600) << "a track without items";
    EXPECT_EQ(ParseSequence(R"({"Tracks": []})")->endTick, 0);
    auto sequence = ParseSequence(R"({"Tracks": [{"Items": [)" + ProbeItem("A", 0, 0) + "]}]}");
    EXPECT_EQ(sequence->loopEndTick, 600) << "a loop end of 0 becomes the end tick";
}

TEST(Sequence, AddEffectPlacesItOnANewTrackFromTickZero) {
    ScopedTickRate rate(60.0f);
    RegisterProbeClasses();
    Sequence sequence(0);
    std::unique_ptr<fxBase> effect = fxProbe::CreateInstance(fxProbe::DeclareAttributes());
    fxBase* raw = effect.get();
    EXPECT_EQ(sequence.AddEffect(std::move(effect)), std::make_pair(0, 0));
    const SequenceItem& item = sequence.tracks[0]->items[0];
    EXPECT_EQ(item.FrameStart, 0);
    EXPECT_EQ(item.FrameEnd, 600);
    EXPECT_TRUE(item.Enabled);
    EXPECT_EQ(raw->item, &item);
    EXPECT_EQ(raw->sequence, &sequence);
    EXPECT_EQ(sequence.endTick, 600);
    sequence.tracks[0]->color = 0x123456;
    EXPECT_EQ(sequence.AddTrack().color, 0x123456) << "a new track takes the last track's colour";
}

TEST(Sequence, FindsEffectsByNameAndClassThroughParentTimelines) {
    auto root = ParseSequence(R"({"Tracks": [{"Items": [
        {"FX": {"Class": "fxProbe", "Properties": {"Name": "Player"}}},
        {"FX": {"Class": "fxCamera", "Properties": {"Name": "Eye"}}},
        {"FX": {"Class": "fxShader2d", "Properties": {"Name": "Plasma"}}}]}]})",
                              false);
    auto nested = ParseSequence(R"({"Tracks": [{"Items": [
        {"FX": {"Class": "fxProbe", "Properties": {"Name": "Inner"}}},
        {"FX": {"Class": "fxProbe", "Properties": {"Name": "Eye"}}}]}]})",
                                false);
    fxBase& player = EffectAt(*root, 0, 0);
    nested->owner = &player;

    EXPECT_EQ(nested->FindEffect(nullptr, "fxCamera", true), &EffectAt(*root, 0, 1));
    EXPECT_EQ(nested->FindEffect(nullptr, "fxCamera", false), nullptr);
    EXPECT_EQ(nested->FindEffect("Eye", nullptr, true), &EffectAt(*nested, 0, 1)) << "the own timeline first";
    EXPECT_EQ(nested->FindEffect("Eye", "fxCamera", true), &EffectAt(*root, 0, 1));
    EXPECT_EQ(nested->FindEffect(nullptr, nullptr, false), &EffectAt(*nested, 0, 0));
    EXPECT_EQ(root->FindEffect(nullptr, "fxShader", false), &EffectAt(*root, 0, 2)) << "by an ancestor class";
    EXPECT_EQ(root->FindEffect("Eye ", nullptr, true), nullptr) << "names match exactly";
    EXPECT_EQ(root->FindEffectByName("Plasma"), &EffectAt(*root, 0, 2));
    EXPECT_EQ(root->FindEffectByName("plasma"), nullptr);

    player.sequence = nullptr; // an owner that belongs to no timeline ends the search
    EXPECT_EQ(nested->FindEffect(nullptr, "fxCamera", true), nullptr);
}

TEST(Sequence, ClearReturnsEveryEffectToStateZeroThenDeletesIt) {
    ScopedTickRate rate(60.0f);
    auto sequence = ParseSequence(ThreeItems());
    Start(*sequence);
    sequence->Update(0.75f);
    sequence->Clear();
    EXPECT_EQ(Calls(), (CallLog{"A OnPlay", "B OnPlay", "A OnStop", "A OnUnload", "A OnKillDemo", "C OnUnload",
                                "C OnKillDemo", "B OnStop", "B OnUnload", "B OnKillDemo"}));
    EXPECT_TRUE(sequence->tracks.empty());
    EXPECT_FLOAT_EQ(sequence->time, 0.75f) << "the clock stays";
    EXPECT_EQ(sequence->endTick, 119) << "so does the end tick";
}

// A stopping effect may look up any other, so the timeline stands whole until
// every effect has stopped; then it goes at once (erasing from the front, track
// by track, costs the square of the tracks).
TEST(Sequence, ClearStopsEveryEffectWhileTheWholeTimelineStands) {
    ScopedTickRate rate(60.0f);
    auto sequence = ParseSequence(R"({"Tracks": [{"Items": [)" + ProbeItem("A", 0, 9) + "]}, {\"Items\": [" +
                                  ProbeItem("B", 0, 9) + "]}, {\"Items\": [" + ProbeItem("C", 0, 9) + "," +
                                  ProbeItem("D", 10, 19) + "]}]}");
    std::vector<int> reachable;
    KillDemoHook() = [&reachable](fxBase& effect) {
        int count = 0;
        effect.sequence->ForEachEffect([&count](fxBase&) { ++count; });
        reachable.push_back(count);
    };
    Calls().clear();
    sequence->Clear();
    KillDemoHook() = nullptr;
    EXPECT_EQ(reachable, (std::vector<int>{4, 4, 4, 4}));
    EXPECT_EQ(Calls(), (CallLog{"A OnKillDemo", "B OnKillDemo", "C OnKillDemo", "D OnKillDemo"}));
    EXPECT_TRUE(sequence->tracks.empty());
}

TEST(Sequence, ExtremeSpansNeitherOverflowNorSeekOutsideTheItem) {
    ScopedTickRate rate(60.0f);
    auto sequence = ParseSequence(R"({"Tracks": [{"Items": [)" + ProbeItem("All", INT_MIN, INT_MAX) + "," +
                                  ProbeItem("Last", INT_MAX, INT_MAX) + "]}]}");
    EXPECT_EQ(sequence->endTick, INT_MAX);
    const SequenceItem& all = sequence->tracks[0]->items[0];
    const SequenceItem& last = sequence->tracks[0]->items[1];
    EXPECT_TRUE(all.Covers(0.0f));
    EXPECT_TRUE(all.Covers(1e7f));
    EXPECT_EQ(all.SeekTickAt(0.0f), INT_MAX) << "2^31 ticks in, clamped to the int range";
    EXPECT_EQ(last.SeekTickAt(1e9f), 0) << "a one-tick item seeks only to its start";

    sequence->SetPlayRange(0, 600);
    Start(*sequence);
    sequence->Update(11.0f); // past the loop end: the restart seeks every covering item
    EXPECT_EQ(EffectAt(*sequence, 0, 0).pendingSeek, INT_MAX);
}
