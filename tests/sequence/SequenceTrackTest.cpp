// Tracks and items: the track kinds, their writers and readers, item moves
// and the insertion of a new effect.
#include "nimbar/sequence/SequenceTrack.h"

#include "nimbar/sequence/Sequence.h"
#include "nimbar/sequence/SequenceItem.h"
#include "nimbar/sequence/SequenceTrackFps.h"
#include "nimbar/sequence/SequenceTrackFreq.h"
#include "nimbar/sequence/TimelineCanvas.h"
#include "sequence/SequenceTestEffects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

using namespace sequence_test;

namespace {

// Starts from a null value, so the result holds just the keys that Save itself writes. A test can
// then check that a key is absent, or compare two saved tracks whole.
Json::Value SaveTrack(const SequenceTrack& track) {
    Json::Value json;
    track.Save(json);
    return json;
}

// Registers the probe classes first, so a test that parses no document can use this on its own.
// The name is set before any state change because each note in Calls() begins with it.
std::unique_ptr<fxBase> MakeProbe(const std::string& name) {
    RegisterProbeClasses();
    std::unique_ptr<fxBase> effect = fxProbe::CreateInstance(fxProbe::DeclareAttributes());
    effect->Name = name;
    return effect;
}

} // namespace

TEST(SequenceTrack, CreateMakesTheKindOfItsType) {
    struct Case {
        int32_t type;
        int32_t kept;
    };
    // Types 0, 1 and 2 are kept. Any other number, negative ones included, becomes a plain effect
    // track: 5, 7 and -1 all end as type 0.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{5, 0}, Case{7, 0}, Case{-1, 0}}) {
        SCOPED_TRACE(c.type);
        std::unique_ptr<SequenceTrack> track = SequenceTrack::Create(c.type);
        EXPECT_EQ(track->type, c.kept);
        EXPECT_EQ(dynamic_cast<SequenceTrackFps*>(track.get()) != nullptr, c.kept == 1);
        EXPECT_EQ(dynamic_cast<SequenceTrackFreq*>(track.get()) != nullptr, c.kept == 2);
        EXPECT_FALSE(track->name.has_value());
        EXPECT_EQ(track->color, 0);
        EXPECT_EQ(track->GetMaxValue(), 0.0f);
    }
    // The list is shared by all frame-time tracks of the process, so the counts are taken relative
    // to its size at this point.
    const size_t before = SequenceTrackFps::GetAll().size();
    {
        // Creation alone enters the track, at the end of the list. The inner scope then destroys
        // it, which must take it out again.
        std::unique_ptr<SequenceTrack> fps = SequenceTrack::Create(SequenceTrackType_FrameTime);
        ASSERT_EQ(SequenceTrackFps::GetAll().size(), before + 1);
        EXPECT_EQ(SequenceTrackFps::GetAll().back(), fps.get());
    }
    EXPECT_EQ(SequenceTrackFps::GetAll().size(), before) << "a destroyed frame-time track leaves the list";
}

TEST(SequenceTrack, WritersKeepTypeTwoDropTypeSevenAndWriteTheEnabledRule) {
    ScopedTickRate rate(60.0f);
    // One document covers the five cases: a plain track, a kept type 2, an unknown type 7, a
    // frame-time track with a flag of its own, and an effect track that is switched off. The
    // effects stay uninitialised, as only reading and writing matter here.
    auto sequence = ParseSequence(R"({"Tracks": [
        {"Name": "Plain", "Color": -16711936, "Items": [)" + ProbeItem("A", 0, 59) + "," + ProbeItem("B", 60, 119) + R"(]},
        {"Type": 2, "Name": "Freq"},
        {"Type": 7, "Items": [)" + ProbeItem("C", 0, 30) + R"(]},
        {"Type": 1, "Enabled": false, "Items": [)" + ProbeItem("D", 0, 10) + R"(],
         "Fps": [{"f": 3, "dt": 0.02}, {"f": 9, "dt": 0.0625}]},
        {"Enabled": false, "Items": [)" + ProbeItem("E", 0, 10) + R"(]}]})",
                                  false);
    ASSERT_EQ(sequence->tracks.size(), 5u);

    const Json::Value plain = SaveTrack(*sequence->tracks[0]);
    EXPECT_EQ(plain["Name"].asString(), "Plain");
    EXPECT_EQ(plain["Color"].asInt(), -16711936);
    // Type 0 is the default and is not written; a reader takes a missing Type as an effect track.
    EXPECT_FALSE(plain.isMember("Type"));
    EXPECT_TRUE(plain["Enabled"].asBool());
    ASSERT_EQ(plain["Items"].size(), 2u);
    EXPECT_EQ(plain["Items"][1]["FrameStart"].asInt(), 60);
    EXPECT_EQ(plain["Items"][1]["FrameEnd"].asInt(), 119);
    EXPECT_EQ(plain["Items"][1]["FX"]["Class"].asString(), "fxProbe");
    EXPECT_EQ(plain["Items"][1]["FX"]["Properties"]["Name"].asString(), "B");
    EXPECT_FALSE(plain["Items"][1].isMember("Enabled")) << "the track's flag stands for its items";

    const Json::Value frequency = SaveTrack(*sequence->tracks[1]);
    EXPECT_EQ(frequency["Type"].asInt(), 2);
    EXPECT_TRUE(frequency["Enabled"].asBool()) << "a track without items is enabled";
    // Both checks are needed: reading an absent key of a const Json::Value also gives null, so
    // isNull alone would pass if Save left the key out.
    EXPECT_TRUE(frequency.isMember("Items"));
    EXPECT_TRUE(frequency["Items"].isNull()) << "the key is written, null, without items";

    EXPECT_FALSE(SaveTrack(*sequence->tracks[2]).isMember("Type")) << "type 7 reads as an effect track";

    const Json::Value frameTimes = SaveTrack(*sequence->tracks[3]);
    EXPECT_EQ(frameTimes["Type"].asInt(), 1);
    EXPECT_FALSE(frameTimes["Enabled"].asBool()) << "the frame-time track's own flag";
    EXPECT_TRUE(sequence->tracks[3]->items[0].Enabled) << "which leaves its items alone";
    // Only the samples given are written, each with its own index in "f", so the second entry is 9
    // and the gap from 4 to 8 takes no space. 0.0625 is a power of two, which lets the float be
    // compared exactly.
    ASSERT_EQ(frameTimes["Fps"].size(), 2u);
    EXPECT_EQ(frameTimes["Fps"][1]["f"].asInt(), 9);
    EXPECT_EQ(frameTimes["Fps"][1]["dt"].asFloat(), 0.0625f);

    // An effect track has no flag to write back, only those of its items. False here shows that
    // loading passed the track's "Enabled" on to item E.
    EXPECT_FALSE(SaveTrack(*sequence->tracks[4])["Enabled"].asBool());

    // Read back, written again: the same objects.
    Json::Value document(Json::objectValue);
    // Appending to the null "Tracks" turns it into an array, in track order, so index i below
    // means the same track on both sides.
    for (const auto& track : sequence->tracks) document["Tracks"].append(SaveTrack(*track));
    Sequence again(0);
    again.Parse(document, false, false);
    ASSERT_EQ(again.tracks.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // Comparing the whole value catches any key that is lost or added on the way, not only
        // those named above. The cast picks one of the overloads of operator[], which a size_t
        // would leave ambiguous.
        EXPECT_EQ(SaveTrack(*again.tracks[i]), document["Tracks"][static_cast<unsigned>(i)]);
    }
    EXPECT_EQ(again.tracks[1]->type, 2);
}

// The target object may already hold an "Fps" from an earlier save, or something else under that
// key. Save has to replace it: appending to the old array would give 4 samples instead of 2, and
// appending to the number 5 would make jsoncpp throw.
TEST(SequenceTrackFps, SavingIntoAnObjectWritesItsSamplesAfresh) {
    ScopedTickRate rate(60.0f);
    auto sequence = ParseSequence(R"({"Tracks": [{"Type": 1, "Fps": [{"f": 3, "dt": 0.02}, {"f": 9, "dt": 0.0625}]},
                                                 {"Type": 1}]})",
                                  false);
    ASSERT_EQ(sequence->tracks.size(), 2u);
    struct Case {
        const char* what;
        Json::Value before;
        size_t track;
        Json::ArrayIndex samples;
    };
    Json::Value saved(Json::objectValue);
    sequence->tracks[0]->Save(saved);
    Json::Value notAnArray(Json::objectValue);
    notAnArray["Fps"] = 5;
    // The last case saves the track without samples over an object that holds two. The old ones
    // must not survive, or they would come back at the next load.
    for (const Case& c : {Case{"saved into before", saved, 0, 2}, Case{"an Fps that is no array", notAnArray, 0, 2},
                          Case{"no samples now", saved, 1, 0}}) {
        SCOPED_TRACE(c.what);
        Json::Value json = c.before;
        ASSERT_NO_THROW(sequence->tracks[c.track]->Save(json));
        EXPECT_EQ(json["Fps"].size(), c.samples);
        // Without the guard, the non-const operator[] would add a null element to the empty array
        // in the last case.
        if (c.samples) {
            EXPECT_EQ(json["Fps"][1]["f"].asInt(), 9);
        }
    }
}

// The file has one flag for the whole track, true as soon as one item is enabled. A disabled item
// beside an enabled one is therefore enabled again after a save and load.
TEST(SequenceTrack, OneEnabledItemWritesTheTrackEnabledAndReadsBackAllEnabled) {
    auto sequence = ParseSequence(R"({"Tracks": [{"Items": [)" + ProbeItem("A", 0, 59) + "," +
                                  ProbeItem("B", 60, 119) + "]}]}");
    SequenceTrack& track = *sequence->tracks[0];
    track.items[0].Enabled = false;
    const Json::Value saved = SaveTrack(track);
    EXPECT_TRUE(saved["Enabled"].asBool());
    // Serves only as the owner handed to Load; the track is not added to it. It is declared before
    // the track so that it is destroyed after it, and the effects never point to a dead sequence.
    Sequence again(0);
    std::unique_ptr<SequenceTrack> read = SequenceTrack::Create(0);
    read->Load(saved, again);
    ASSERT_EQ(read->items.size(), 2u);
    EXPECT_TRUE(read->items[0].Enabled);
    EXPECT_TRUE(read->items[1].Enabled);
    EXPECT_EQ(read->items[0].effect->sequence, &again);

    // On an effect track SetEnabled goes through to the items. B was still enabled, so the saved
    // flag can only turn false if B was switched off too.
    track.SetEnabled(false);
    EXPECT_FALSE(SaveTrack(track)["Enabled"].asBool()) << "false only when no item is enabled";
}

TEST(SequenceTrack, AFrameTimeTrackKeepsItsOwnFlag) {
    std::unique_ptr<SequenceTrack> track = SequenceTrack::Create(SequenceTrackType_FrameTime);
    Sequence sequence(0);
    // The refused probe stays in the temporary pointer and is destroyed at the end of this
    // statement.
    track->InsertEffect(MakeProbe("A"), sequence); // refused: only effect tracks take effects
    EXPECT_TRUE(track->items.empty());
    auto sequenceWithItems = ParseSequence(R"({"Tracks": [{"Type": 1, "Items": [)" + ProbeItem("A", 0, 59) + "]}]}");
    SequenceTrack& fps = *sequenceWithItems->tracks[0];
    // The only item is switched off directly, so a flag worked out from the items, as effect
    // tracks do it, would read false below.
    fps.items[0].Enabled = false;
    EXPECT_TRUE(fps.IsEnabled()) << "even with every item disabled";
    fps.SetEnabled(false);
    EXPECT_FALSE(fps.IsEnabled());
    EXPECT_FALSE(fps.items[0].Enabled);
    fps.SetEnabled(true);
    EXPECT_FALSE(fps.items[0].Enabled) << "SetEnabled leaves the items alone";
}

// An effect holds a plain pointer back to its item, and items live by value in a vector. Every
// move, whether from growth, insertion or push_back, must therefore set that pointer to the new
// address, or it would point into freed or reused memory.
TEST(SequenceItem, EveryMoveRepointsTheEffectsItem) {
    RegisterProbeClasses();
    std::vector<SequenceItem> items;
    for (int i = 0; i < 20; ++i) { // the vector grows and moves its items several times
        SequenceItem item;
        item.FrameStart = i;
        item.effect = MakeProbe(std::to_string(i));
        // Set by hand because this item did not come from Load or InsertEffect. It points to the
        // local variable, which is gone after this round.
        item.effect->item = &item;
        items.push_back(std::move(item));
        // Reading the moved-from item is intended: a move leaves it empty, with no effect, both
        // ticks at -1 and the flag off.
        EXPECT_EQ(item.effect, nullptr);
        EXPECT_EQ(item.FrameStart, -1);
        EXPECT_EQ(item.FrameEnd, -1);
        EXPECT_FALSE(item.Enabled);
    }
    // Shifts every item by one place, so item i now holds FrameStart i - 1: items[1] has 0 and
    // items[20] has 19. The new items[0] has no effect, which is why the loop starts at 1.
    items.insert(items.begin(), SequenceItem());
    for (size_t i = 1; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].effect->item, &items[i]);
        EXPECT_EQ(items[i].FrameStart, static_cast<int32_t>(i) - 1);
    }
}

// An effect must be taken down through its states before it is destroyed. State 3 gives OnStop,
// OnUnload and OnKillDemo; state 2 skips OnStop, as the effect was not playing.
TEST(SequenceItem, MoveFromAndResetBringTheReplacedEffectToStateZero) {
    Calls().clear();
    SequenceItem target;
    target.effect = MakeProbe("Old");
    target.effect->SetState(3);
    SequenceItem source;
    source.FrameStart = 5;
    source.FrameEnd = 9;
    source.Enabled = true;
    source.effect = MakeProbe("New");
    // Ownership passes to the target, so this raw pointer is what shows that the same object
    // arrived and not a copy.
    fxBase* moved = source.effect.get();
    // Drops the notes made while "Old" was raised to state 3, so that only the way down is
    // compared.
    Calls().clear();
    target.MoveFrom(source);
    // No note of "New" appears: the effect that moves in keeps its state, and only the one it
    // replaces is taken down.
    EXPECT_EQ(Calls(), (CallLog{"Old OnStop", "Old OnUnload", "Old OnKillDemo"}));
    EXPECT_EQ(target.effect.get(), moved);
    EXPECT_EQ(moved->item, &target);
    EXPECT_EQ(target.FrameStart, 5);
    EXPECT_EQ(target.FrameEnd, 9);
    // Without a check for the same item, releasing the target's effect first would destroy the
    // very effect that is to be kept.
    target.MoveFrom(target);
    EXPECT_EQ(target.effect.get(), moved) << "moving onto itself changes nothing";

    moved->SetState(2);
    Calls().clear();
    target.Reset();
    // The log holds copies of the names, so it can still be read after Reset has destroyed the
    // effect.
    EXPECT_EQ(Calls(), (CallLog{"New OnUnload", "New OnKillDemo"}));
    EXPECT_EQ(target.effect, nullptr);
}

TEST(SequenceItem, LoadDropsItemsWithoutAKnownEffect) {
    RegisterProbeClasses();
    Sequence owner(0);
    struct Case {
        const char* json;
        bool loads;
    };
    // Only an object with a registered class loads. The array case needs a type check before the
    // lookup of "Class", because jsoncpp throws when a value that is neither an object nor null is
    // read by name.
    for (const Case& c : std::initializer_list<Case>{{R"({"FX": {"Class": "fxProbe"}})", true},
                                                     {R"({})", false},
                                                     {R"({"FX": null})", false},
                                                     {R"({"FX": [1]})", false},
                                                     {R"({"FX": {"Class": "fxNoSuchClass"}})", false},
                                                     {R"({"FX": {}})", false}}) {
        SCOPED_TRACE(c.json);
        SequenceItem item;
        EXPECT_EQ(item.Load(ParseOrFail(c.json), owner), c.loads);
        EXPECT_EQ(item.effect != nullptr, c.loads);
        if (c.loads) {
            EXPECT_EQ(item.effect->item, &item);
            // The document gives no ticks, so these are the defaults of the reader.
            EXPECT_EQ(item.FrameStart, 0);
            EXPECT_EQ(item.FrameEnd, 600);
        }
    }
    SequenceItem empty;
    Json::Value out;
    empty.Save(out);
    EXPECT_TRUE(out.isNull()) << "an item without an effect writes nothing";
}

// Both ends of a span belong to it. {-10, 0} therefore occupies tick 0 and the effect is refused,
// while {-100, -1} leaves it free. With the next item at 100 the new one ends at 99, one tick
// before it; with none behind, it gets the default end of 600 at 60 ticks a second.
TEST(SequenceTrack, InsertEffectTakesTickZeroOnlyWhereItIsFree) {
    ScopedTickRate rate(60.0f);
    struct Span {
        int32_t start, end;
    };
    struct Case {
        int32_t type;
        std::vector<Span> items;
        int index;
        int32_t end;
    };
    for (const Case& c : std::initializer_list<Case>{
             {0, {}, 0, 600},
             {0, {{-100, -1}}, 1, 600},             // items wholly before tick 0 stay in front
             {0, {{-100, -1}, {100, 200}}, 1, 99}, // up to the next item's start
             {0, {{0, 59}}, -1, 0},                // tick 0 taken
             {0, {{-10, 0}}, -1, 0},
             {2, {}, -1, 0},
             {1, {}, -1, 0},
         }) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << ", " << c.items.size() << " items");
        Sequence owner(0);
        std::unique_ptr<SequenceTrack> track = SequenceTrack::Create(c.type);
        for (const Span& s : c.items) {
            SequenceItem item;
            item.FrameStart = s.start;
            item.FrameEnd = s.end;
            // The effect's item pointer is left unset here. The move into the vector has to set
            // it, and the loop at the end of the test checks that.
            item.effect = MakeProbe("Old");
            track->items.push_back(std::move(item));
        }
        std::unique_ptr<fxBase> effect = MakeProbe("New");
        fxBase* raw = effect.get();
        // The std::move only offers the effect. InsertEffect takes it out of this pointer when it
        // accepts, so after a refusal the pointer is still valid and the caller still owns it.
        const int index = track->InsertEffect(std::move(effect), owner);
        EXPECT_EQ(index, c.index);
        if (index < 0) {
            EXPECT_EQ(effect.get(), raw) << "a refused effect stays with the caller";
            EXPECT_EQ(track->items.size(), c.items.size());
            continue;
        }
        const SequenceItem& item = track->items[static_cast<size_t>(index)];
        EXPECT_EQ(item.effect.get(), raw);
        EXPECT_EQ(item.FrameStart, 0);
        EXPECT_EQ(item.FrameEnd, c.end);
        EXPECT_TRUE(item.Enabled);
        EXPECT_EQ(raw->item, &item);
        EXPECT_EQ(raw->sequence, &owner);
        // Inserting can move the items already there, so their back pointers are checked as well
        // as the new one.
        for (const SequenceItem& each : track->items) EXPECT_EQ(each.effect->item, &each);
    }
}

TEST(SequenceTrack, TheDefaultItemSpanIsTenSecondsRounded) {
    struct Case {
        float rate;
        int32_t end;
    };
    for (const Case& c : {Case{60.0f, 600}, Case{56.0f, 560}, Case{0.05f, 1}, Case{1e9f, INT32_MIN}}) {
        SCOPED_TRACE(c.rate);
        ScopedTickRate rate(c.rate);
        EXPECT_EQ(SequenceTrack::DefaultItemEndTick(), c.end);
    }
}

namespace {

struct Rect {
    float x0, y0, x1, y1;
    uint32_t color;
};

// Stands in for a real canvas: it keeps the rectangles in drawing order so that they can be
// compared with numbers, and needs no window.
class RecordingCanvas : public TimelineCanvas {
public:
    // Push and pop move one counter in opposite directions, so it is back at 0 when they are
    // balanced.
    void PushClipRect(float, float, float, float) override { ++clips; }
    void PopClipRect() override { --clips; }
    void AddRectFilled(float x0, float y0, float x1, float y1, uint32_t color) override {
        rects.push_back({x0, y0, x1, y1, color});
    }
    // The right and bottom edges are outside, so a point on the border of two adjoining bars
    // belongs to one of them only.
    bool IsMouseOver(float x0, float y0, float x1, float y1) const override {
        return mouseX >= x0 && mouseX < x1 && mouseY >= y0 && mouseY < y1;
    }
    void SetTooltip(const std::string& text) override { tooltip = text; }

    std::vector<Rect> rects;
    int clips = 0;
    // Lies within the first bar of the drawing test, which spans about 0 to 9.1 across and 25.7 to
    // 43 down, so that this bar gives the tooltip.
    float mouseX = 5.0f, mouseY = 30.0f;
    std::string tooltip;
};

} // namespace

TEST(SequenceTrackFps, DrawsABarPerTickGroupScaledByFramesPerSecond) {
    SequenceTrackFps track;
    // Seconds per frame, one per tick: 64, 16 and 128 fps, none, then 32 fps. The 0 marks a tick
    // without a sample; it gets no bar but keeps its place, so the last bar starts at 4 ticks.
    track.samples = {1.0f / 64.0f, 1.0f / 16.0f, 1.0f / 128.0f, 0.0f, 1.0f / 32.0f};
    RecordingCanvas canvas;
    // 100 pixels over ticks 0..11; bars start 3 pixels below the top, 40 pixels tall at most.
    track.DrawTimeline(canvas, 0.0f, 0.0f, 100.0f, 43.0f, 0, 0.1f);
    EXPECT_EQ(canvas.clips, 0) << "the clip rectangle is popped again";
    ASSERT_EQ(canvas.rects.size(), 4u) << "no bar for a tick without a sample";
    const float tick = 100.0f / 11.0f;
    struct Expected {
        float x0, y0;
        uint32_t color; // ABGR; 0: not checked
    };
    // The slower the frame, the taller the bar. Its top lies 40 * (fps - 30) / 60 pixels below the
    // upper limit of 3, with the fraction held between 0 and 1. So 64 fps gives 34/60 and 32 fps
    // gives 2/60, while 16 fps is held at 0 (full height) and 128 fps at 1 (no height).
    const Expected expected[] = {{0.0f, 3.0f + 40.0f * 34.0f / 60.0f, 0xff00ff00}, // 64 fps: green
                                 {tick, 3.0f, 0xff0000ff},                          // 16 fps: full height, red
                                 {2 * tick, 43.0f, 0xff00ff00},                     // 128 fps: no height
                                 {4 * tick, 3.0f + 40.0f * 2.0f / 60.0f, 0}};       // 32 fps
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(canvas.rects[i].x0, expected[i].x0);
        EXPECT_FLOAT_EQ(canvas.rects[i].x1, expected[i].x0 + tick);
        EXPECT_FLOAT_EQ(canvas.rects[i].y0, expected[i].y0);
        EXPECT_FLOAT_EQ(canvas.rects[i].y1, 43.0f);
        if (expected[i].color) {
            EXPECT_EQ(canvas.rects[i].color, expected[i].color);
        }
    }
    EXPECT_EQ(canvas.tooltip, "Frame 0\n64.0 FPS");

    // A disabled track is still drawn, only with its alpha lowered from ff to 80.
    track.enabled = false;
    RecordingCanvas dimmed;
    track.DrawTimeline(dimmed, 0.0f, 0.0f, 100.0f, 43.0f, 0, 2.5f); // groups of 3 ticks
    // Five samples in groups of 3 make two bars: ticks 0 to 2, then 3 and 4. The first takes the
    // 1/16 of tick 1, so a single slow frame stays visible when zoomed out, and its red is the one
    // checked below.
    ASSERT_EQ(dimmed.rects.size(), 2u);
    EXPECT_EQ(dimmed.rects[0].color, 0x800000ffu) << "the longest sample of the group, half alpha";
}

// Each round makes five tracks and destroys some by position: first to last, last to first, from
// the middle, every other one, or none. The rest go with the vector at the end of the round, so
// the next one starts from the same list size.
TEST(SequenceTrack, ListsExactlyTheFrameTimeTracksThatExistWhateverOrderTheyGoIn) {
    const size_t before = SequenceTrackFps::GetAll().size();
    // Which of five tracks go, in this order; the others must stay listed.
    for (const std::vector<int>& going : std::initializer_list<std::vector<int>>{
             {0, 1, 2, 3, 4}, {4, 3, 2, 1, 0}, {2, 0, 4}, {1, 3}, {}}) {
        std::vector<std::unique_ptr<SequenceTrack>> tracks;
        for (int i = 0; i < 5; ++i) tracks.push_back(SequenceTrack::Create(SequenceTrackType_FrameTime));
        // reset() leaves a null pointer in place, so the positions of the other tracks stay valid
        // for the rest of the list.
        for (const int i : going) tracks[static_cast<size_t>(i)].reset();
        // Skips the entries of tracks made outside this test; new tracks are entered behind them.
        std::vector<const SequenceTrack*> listed(SequenceTrackFps::GetAll().begin() + static_cast<std::ptrdiff_t>(before),
                                                 SequenceTrackFps::GetAll().end());
        std::vector<const SequenceTrack*> alive;
        for (const auto& track : tracks)
            if (track) alive.push_back(track.get());
        // Only membership counts here, so both sides are sorted and removal is free to change the
        // order of the list.
        std::sort(listed.begin(), listed.end());
        std::sort(alive.begin(), alive.end());
        EXPECT_EQ(listed, alive);
    }
    EXPECT_EQ(SequenceTrackFps::GetAll().size(), before);
}
