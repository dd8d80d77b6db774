// The nested-sequence effect without GL: its record and attributes, the
// file it loads when "Sequence File" is applied (and the files it refuses),
// its states and the "Sync Duration" button. The nested clock is played in
// fxSequenceGlTest.cpp.
#include "nimbar/sequence/fxSequence.h"

#include "effects/EffectClassChecks.h"
#include "nimbar/effects/framework/FxRegistry.h"
#include "nimbar/sequence/SequenceItem.h"
#include "nimbar/sequence/SequenceTrack.h"
#include "nimbar/core/FileSystem.h"
#include "nimbar/core/Log.h"
#include "sequence/SequenceTestEffects.h"
#include "support/CountOf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace sequence_test;
using namespace effect_checks;

namespace {

int SequenceLogLines() { return CountOf(Log::Get().GetText(), "[fxSequence] "); }

// An fxSequence item over ticks start..end playing `file`.
std::string NestItem(const char* name, const std::string& file, int start = 0, int end = 600,
                     const char* extra = "") {
    return FormatString(R"({"FrameStart": %d, "FrameEnd": %d, "FX": {"Class": "fxSequence", "Properties": {
                            "Name": "%s", "Sequence File": "%s"%s}}})",
                        start, end, name, file.c_str(), extra);
}

std::string OneTrack(const std::string& items) { return R"({"Tracks": [{"Items": [)" + items + "]}]}"; }

fxSequence& NestAt(Sequence& sequence, size_t track, size_t item) {
    return dynamic_cast<fxSequence&>(EffectAt(sequence, track, item));
}

// Every effect of the nested timelines below `timeline`, depth first, with its depth.
void CountNested(const Sequence& timeline, int depth, int& effects, int& deepest) {
    timeline.ForEachEffect([&](fxBase& effect) {
        ++effects;
        deepest = std::max(deepest, depth);
        if (auto* nest = dynamic_cast<fxSequence*>(&effect)) CountNested(nest->nested, depth + 1, effects, deepest);
    });
}

} // namespace

TEST(fxSequence, IsTheRegistrysClass1AndOwnsItsNestedTimelineFromConstruction) {
    FxRegistry& registry = FxRegistry::GetInstance();
    FxClassInfo* record = registry.FindClass("fxSequence");
    ASSERT_EQ(record, fxSequence::GetClassInfo());
    EXPECT_EQ(record->classIndex, 1);

    std::unique_ptr<fxBase> effect = record->factory(record);
    auto* nested = dynamic_cast<fxSequence*>(effect.get());
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->nested.GetOwner(), nested);
    EXPECT_EQ(nested->nested.rootFlag, 0);
    EXPECT_TRUE(nested->nested.tracks.empty()) << "empty before a file is applied";
    EXPECT_NE(nested->classInfo, record) << "each instance works on its own records";
    EXPECT_EQ(nested->usedSlots, 0);
}

TEST(fxSequence, DeclaresItsFileClockAndButtonAndSavesThem) {
    ExpectOwnAttributes(*fxSequence::DeclareAttributes(), {{"Sequence File", FxAttributeType::File},
                                                           {"TimeScale", FxAttributeType::Float, 1, 0, 2},
                                                           {"FrameSeek", FxAttributeType::Frames, 0},
                                                           {"Sync Duration", FxAttributeType::Button},
                                                           {"_Separator_", FxAttributeType::Separator}});
    const FxAttribute& file = *fxSequence::GetClassInfo()->attributes[0];
    EXPECT_EQ(file.fileFilter, ".seq");
    EXPECT_EQ(file.defaultFolder, "seq/");
    fxSequence effect(fxSequence::GetClassInfo());
    EXPECT_EQ(effect.SequenceFile, "seq/");
    RegisterProbeClasses();
    ExpectSaveLoadSaveFixpoint(R"({"Class": "fxSequence", "Properties": {
        "Name": "Inner", "Sequence File": "nest/child.seq", "TimeScale": 0.5, "FrameSeek": 120}})");
}

TEST(fxSequence, ApplyingTheFileLoadsItAndInitialisesItsEffectsWhenTheHolderDoes) {
    RegisterProbeClasses();
    ScopedTickRate rate(60.0f);
    for (const bool init : {true, false}) {
        SCOPED_TRACE(init);
        Log::Get().Clear();
        auto outer = ParseSequence(OneTrack(NestItem("Nest", "nest/child.seq")), init);
        fxSequence& nest = NestAt(*outer, 0, 0);
        EXPECT_EQ(nest.nested.path, "nest/child.seq");
        ASSERT_EQ(nest.nested.tracks.size(), 1u);
        EXPECT_EQ(nest.nested.endTick, 239);
        EXPECT_EQ(nest.nested.initEffects, init) << "inherited from the holding timeline";
        EXPECT_EQ(EffectAt(nest.nested, 0, 0).state, init ? 1 : 0);
        EXPECT_EQ(EffectAt(nest.nested, 0, 0).sequence, &nest.nested);
        EXPECT_EQ(nest.nested.GetOwner(), &nest);
        EXPECT_EQ(ticksPerSecond, 60.0f) << "the nested file's rate is not taken";
        EXPECT_EQ(SequenceLogLines(), 0);
    }
    // Without a holding timeline the effects are initialised.
    fxSequence alone(fxSequence::DeclareAttributes());
    alone.SequenceFile = "nest/child.seq";
    ASSERT_TRUE(alone.ApplySequenceFile());
    EXPECT_EQ(EffectAt(alone.nested, 0, 1).state, 1);
}

TEST(fxSequence, RefusesAFileThatATimelineAboveAlreadyPlays) {
    RegisterProbeClasses();
    ScopedTickRate rate(60.0f);
    struct Case {
        const char* file;
        int loaded;   // effects below the root, in every nested timeline
        int deepest;  // nesting depth reached
    };
    // self.seq: a probe and itself (refused inside). a.seq -> b.seq -> a.seq
    // (refused in b, which names a.seq by another spelling).
    for (const Case& c : {Case{"nest/self.seq", 2, 1}, Case{"nest/a.seq", 3, 2}}) {
        SCOPED_TRACE(c.file);
        Log::Get().Clear();
        Sequence root(1);
        ASSERT_TRUE(root.LoadSequence(c.file, true, false));
        int effects = 0, deepest = 0;
        CountNested(root, 1, effects, deepest);
        EXPECT_EQ(effects, c.loaded);
        EXPECT_EQ(deepest, c.deepest);
        EXPECT_EQ(SequenceLogLines(), 1) << Log::Get().GetText();
        EXPECT_EQ(CountOf(Log::Get().GetText(), "not loaded"), 1);
    }
    // The same file played by the effect's own holder under another spelling.
    // Parsing already tries the file once, before the holder's path is known
    // (found or not, depending on what was read before): only the refusal
    // afterwards counts.
    auto outer = ParseSequence(OneTrack(NestItem("Nest", "NEST\\\\child.seq")));
    outer->path = "nest/child.seq";
    Log::Get().Clear();
    fxSequence& nest = NestAt(*outer, 0, 0);
    EXPECT_FALSE(nest.ApplySequenceFile());
    EXPECT_TRUE(nest.nested.tracks.empty()) << "a refused file leaves the nested timeline empty";
    EXPECT_EQ(SequenceLogLines(), 1);
}

TEST(fxSequence, RefusesToNestDeeperThan32Timelines) {
    RegisterProbeClasses();
    Log::Get().Clear();
    // A chain of nested effects, each inside the timeline of the one before.
    Sequence root(0);
    std::vector<fxSequence*> chain;
    EffectTimeline* parent = &root;
    Sequence* parentSequence = &root;
    for (int depth = 1; depth <= fxSequence::kMaxDepth + 1; ++depth) {
        auto effect = std::make_unique<fxSequence>(fxSequence::DeclareAttributes());
        fxSequence* raw = effect.get();
        ASSERT_EQ(parentSequence->AddEffect(std::move(effect)).first, 0);
        ASSERT_EQ(raw->sequence, parent);
        chain.push_back(raw);
        parent = parentSequence = &raw->nested;
    }
    // Effect i (from 0) fills the timeline at depth i + 1. The deepest first:
    // a load into the timeline holding it replaces it.
    fxSequence& tooDeep = *chain[fxSequence::kMaxDepth];
    tooDeep.SequenceFile = "nest/child.seq";
    EXPECT_FALSE(tooDeep.ApplySequenceFile());
    EXPECT_TRUE(tooDeep.nested.tracks.empty());
    EXPECT_EQ(SequenceLogLines(), 1);
    EXPECT_EQ(CountOf(Log::Get().GetText(), "deeper than 32"), 1);
    fxSequence& deepestAllowed = *chain[fxSequence::kMaxDepth - 1];
    deepestAllowed.SequenceFile = "nest/child.seq";
    EXPECT_TRUE(deepestAllowed.ApplySequenceFile());
    EXPECT_EQ(deepestAllowed.nested.tracks.size(), 1u);
    EXPECT_EQ(SequenceLogLines(), 1) << "no new line";
}

TEST(fxSequence, AMissingOrMalformedNestedFilePlaysNothingAndNeverCrashes) {
    RegisterProbeClasses();
    ScopedTickRate rate(60.0f);
    struct Case {
        const char* file;
        int logLines; // "[fxSequence] " lines
        bool empty;   // nothing nested
    };
    for (const Case& c : {Case{"nest/nothere.seq", 1, true}, Case{"sequence/empty.seq", 1, true},
                          Case{"sequence/notjson.seq", 0, true}, Case{"sequence/array.seq", 0, true},
                          Case{"sequence/truncated.seq", 0, false}, Case{"seq/", 0, true}, Case{"", 0, true}}) {
        SCOPED_TRACE(c.file);
        Log::Get().Clear();
        auto outer = ParseSequence(OneTrack(NestItem("Nest", c.file)));
        fxSequence& nest = NestAt(*outer, 0, 0);
        EXPECT_EQ(SequenceLogLines(), c.logLines) << Log::Get().GetText();
        EXPECT_EQ(nest.nested.tracks.empty() || nest.nested.tracks[0]->items.empty(), c.empty);
        // It plays through its states like any effect.
        outer->SetAllEffectStates(3);
        outer->SetAllEffectStates(0);
    }
    // Values of the wrong kind are ignored, without a notice.
    Log::Get().Clear();
    for (const char* value : {"5", "null", "[\"nest/child.seq\"]", "{\"a\": 1}"}) {
        auto outer = ParseSequence(OneTrack(
            FormatString(R"({"FX": {"Class": "fxSequence", "Properties": {"Sequence File": %s}}})", value)));
        EXPECT_TRUE(NestAt(*outer, 0, 0).nested.tracks.empty()) << value;
    }
    EXPECT_EQ(SequenceLogLines(), 0);
}

// A few small files nesting one another many times over would multiply into
// millions of effects: past the limit of all nested timelines together a file
// is refused, and what a nested timeline held is given back when it empties.
TEST(fxSequence, NestedTimelinesTogetherHoldNoMoreEffectsThanTheirLimit) {
    RegisterProbeClasses();
    ScopedTickRate rate(60.0f);
    constexpr int kLeafEffects = 200, kNests = 400;
    const int64_t fits = fxSequence::kMaxNestedEffects / kLeafEffects;
    std::string leaf, fan;
    for (int i = 0; i < kLeafEffects; ++i) leaf += (i ? "," : "") + ProbeItem("Leaf", 0, 9);
    for (int i = 0; i < kNests; ++i) fan += (i ? "," : "") + NestItem("Nest", "seq/leaf.seq");
    const FileSystem::MemoryFiles files{{FileSystem::Get().CacheKey("seq/leaf.seq"), OneTrack(leaf)}};
    FileSystem::Get().SetMemoryFiles(&files);
    const int64_t before = fxSequence::GetNestedEffectCount();
    ASSERT_EQ(before, 0) << "no nested timeline left by another test";
    Log::Get().Clear();
    {
        auto outer = ParseSequence(OneTrack(fan), false);
        int loaded = 0;
        for (const SequenceItem& item : outer->tracks[0]->items)
            loaded += !dynamic_cast<fxSequence&>(*item.effect).nested.tracks.empty();
        EXPECT_EQ(loaded, fits);
        EXPECT_EQ(fxSequence::GetNestedEffectCount(), fits * kLeafEffects);
        EXPECT_EQ(CountOf(Log::Get().GetText(), "more than 65536 effects"), kNests - fits) << "one line for each refusal";

        fxSequence& first = NestAt(*outer, 0, 0);
        first.SetState(1);
        first.SetState(0); // the kill empties it
        EXPECT_EQ(fxSequence::GetNestedEffectCount(), (fits - 1) * kLeafEffects);
        EXPECT_TRUE(first.ApplySequenceFile()) << "room again for one file";
        EXPECT_EQ(fxSequence::GetNestedEffectCount(), fits * kLeafEffects);
    }
    EXPECT_EQ(fxSequence::GetNestedEffectCount(), 0);
    FileSystem::Get().SetMemoryFiles(nullptr);
}

TEST(fxSequence, PlayStopAndKillMoveTheNestedEffectsAndARestartLoadsTheFileAgain) {
    RegisterProbeClasses();
    ScopedTickRate rate(60.0f);
    auto outer = ParseSequence(OneTrack(NestItem("Nest", "nest/child.seq")));
    fxSequence& nest = NestAt(*outer, 0, 0);
    fxBase* first = &EffectAt(nest.nested, 0, 0);
    nest.nested.time = 5.0f;
    outer->SetAllEffectStates(3);
    EXPECT_TRUE(nest.nested.playing);
    EXPECT_EQ(nest.nested.time, 0.0f) << "the clock starts again";
    EXPECT_EQ(first->state, 2) << "started by the next nested update only";
    outer->SetAllEffectStates(2);
    EXPECT_FALSE(nest.nested.playing);
    EXPECT_EQ(first->state, 1);
    outer->SetAllEffectStates(1);
    EXPECT_EQ(first->state, 1) << "unloading leaves the nested effects alone";

    // ReInit: down to 0 (the nested timeline emptied) and back up.
    nest.SetState(0);
    EXPECT_TRUE(nest.nested.tracks.empty());
    nest.SetState(1);
    ASSERT_EQ(nest.nested.tracks.size(), 1u) << "a restart plays the file again";
    EXPECT_EQ(EffectAt(nest.nested, 0, 0).state, 1);
}

TEST(fxSequence, SyncDurationMakesTheItemAsLongAsTheNestedTimeline) {
    RegisterProbeClasses();
    auto outer = ParseSequence(OneTrack(NestItem("Nest", "nest/child.seq", 300, 301)));
    fxSequence& nest = NestAt(*outer, 0, 0);
    const FxAttribute* button = nest.classInfo->FindAttribute("Sync Duration");
    ASSERT_NE(button, nullptr);
    button->ValueIn<FxButtonAction>(&nest)(&nest);
    EXPECT_EQ(nest.item->FrameEnd, 300 + 239);
    // In 64 bits: a start near the end of the range stops there.
    nest.item->FrameStart = INT32_MAX - 10;
    nest.SyncDuration();
    EXPECT_EQ(nest.item->FrameEnd, INT32_MAX);
    // Without an item nothing happens.
    fxSequence alone(fxSequence::DeclareAttributes());
    alone.SyncDuration();
}

TEST(fxSequence, HandsOutEachExposureSlotOnceAndZeroed) {
    fxSequence effect(fxSequence::DeclareAttributes());
    effect.exposureSlots[0] = 99;
    EXPECT_EQ(effect.TakeSlot(), &effect.exposureSlots[0]);
    EXPECT_EQ(effect.exposureSlots[0], 0);
    EXPECT_EQ(effect.TakeSlot(), &effect.exposureSlots[1]);
    effect.usedSlots = ExposureSlots::kSlotCount;
    EXPECT_FALSE(effect.HasFreeSlot());
    EXPECT_EQ(effect.TakeSlot(), nullptr);
}

TEST(fxSequence, TheStepOfTheNestedClockIsTheScaledStepOrZeroWhenNotFinite) {
    fxSequence effect(fxSequence::DeclareAttributes());
    struct Case {
        float scale, step, nested;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Case& c : {Case{0.5f, 0.2f, 0.1f}, Case{0.0f, 0.2f, 0.0f}, Case{nan, 0.2f, 0.0f},
                          Case{-inf, 0.2f, 0.0f}, Case{2.0f, inf, 0.0f}, Case{1e30f, 1e30f, 0.0f},
                          Case{-1.0f, 0.25f, -0.25f}}) {
        SCOPED_TRACE(testing::Message() << c.scale << " x " << c.step);
        effect.TimeScale = c.scale;
        effect.step = c.step;
        EXPECT_EQ(effect.GetNestedStep(), c.nested);
    }
}
