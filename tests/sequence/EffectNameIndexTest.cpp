// Name look-ups while the timeline passes over every item (effects changing
// state, a frame) go through an index once the pass has looked up a few
// names; every answer must be the one the walk in drawing order gives.
#include "nimbar/sequence/EffectNameIndex.h"

#include "nimbar/sequence/Sequence.h"
#include "nimbar/sequence/SequenceTrack.h"
#include "nimbar/core/Log.h"
#include "nimbar/core/StringHelpers.h"
#include "sequence/SequenceTestEffects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sequence_test;

namespace {

// Probes over three tracks named N0..N7 in turn (each name three times), with
// a probe music effect named like the sixth; probe i's FxIn names the next
// name, or a name no effect has.
std::string ManyNamedProbes() {
    std::string text = R"({"Tracks": [)";
    for (int track = 0; track < 3; ++track) {
        text += track ? R"(, {"Items": [)" : R"({"Items": [)";
        for (int i = 0; i < 8; ++i) {
            const int n = track * 8 + i;
            const std::string fxIn = n % 5 == 4 ? "Nowhere" : FormatString("N%d%s", (i + 1) % 8, n % 3 ? "" : ".in");
            text += (i ? "," : "") + ProbeItem(FormatString("N%d", i).c_str(), 0, 59,
                                               FormatString(R"(, "Viewport/FxIn": "%s")", fxIn.c_str()).c_str());
        }
        text += "]}";
    }
    return text + R"(, {"Items": [{"FX": {"Class": "fxProbeMusic", "Properties": {"Name": "N5"}}}]}]})";
}

struct Query {
    const char* name;
    const char* className;
    bool searchParents;
};

const Query kQueries[] = {{"N0", nullptr, false},       {"N5", "fxMusic", false}, {"N5", "fxProbe", false},
                          {"N5", "fxCamera", false},    {"N7", "fxMusic", false}, {"Nowhere", nullptr, false},
                          {"Above", nullptr, true},     {"Above", nullptr, false}, {"N3", "fxBase", true},
                          {"N5", "fxProbeMusic", true}};

std::vector<fxBase*> AskAll(const Sequence& sequence) {
    std::vector<fxBase*> answers;
    for (const Query& q : kQueries) answers.push_back(sequence.FindEffect(q.name, q.className, q.searchParents));
    return answers;
}

} // namespace

TEST(EffectNameIndex, FindsTheFirstEffectOfANameAndClassInDrawingOrder) {
    auto sequence = ParseSequence(ManyNamedProbes(), false);
    EffectNameIndex index;
    index.Build(sequence->tracks);
    fxBase* music = &EffectAt(*sequence, 3, 0);
    EXPECT_EQ(index.Find("N2", nullptr), &EffectAt(*sequence, 0, 2));
    EXPECT_EQ(index.Find("N5", nullptr), &EffectAt(*sequence, 0, 5));
    for (int twice = 0; twice < 2; ++twice) { // the second answer comes from what the first found
        EXPECT_EQ(index.Find("N5", "fxMusic"), music);
        EXPECT_EQ(index.Find("N5", "fxCamera"), nullptr);
    }
    EXPECT_EQ(index.Find("N", nullptr), nullptr);
    EXPECT_EQ(index.Find("n5", nullptr), nullptr) << "names match exactly";
}

TEST(Sequence, ResolvesTheViewportsOfManyEffectsAsTheWalkInDrawingOrderDoes) {
    auto sequence = ParseSequence(ManyNamedProbes()); // every effect to state 1 in one pass
    sequence->ForEachItem([&sequence](SequenceTrack&, SequenceItem& item) {
        const fxBase& effect = *item.effect;
        SCOPED_TRACE(effect.Name + " FxIn " + effect.FxIn);
        std::string name = effect.FxIn;
        if (EndsWith(name, ".in")) name.resize(name.size() - 3);
        EXPECT_EQ(effect.FxInEffect, sequence->FindEffect(name.c_str(), nullptr, false));
        EXPECT_EQ(effect.FxInEffect == nullptr, name.empty() || name == "Nowhere");
    });
}

TEST(Sequence, AnswersLookUpsDuringAPassAsOutsideOne) {
    auto above = ParseSequence(R"({"Tracks": [{"Items": [)" + ProbeItem("Above", 0, 9) + "]}]}", false);
    auto sequence = ParseSequence(ManyNamedProbes(), false);
    sequence->owner = &EffectAt(*above, 0, 0);
    const std::vector<fxBase*> outside = AskAll(*sequence);
    EXPECT_EQ(outside[1], &EffectAt(*sequence, 3, 0));
    EXPECT_EQ(outside[6], &EffectAt(*above, 0, 0));

    std::vector<std::vector<fxBase*>> during;
    KillDemoHook() = [&during](fxBase& effect) {
        if (effect.sequence) during.push_back(AskAll(*static_cast<const Sequence*>(effect.sequence)));
    };
    sequence->SetAllEffectStates(1);
    sequence->SetAllEffectStates(0); // each probe asks every question as it stops
    KillDemoHook() = nullptr;
    ASSERT_EQ(during.size(), 25u);
    for (size_t i = 0; i < during.size(); ++i) EXPECT_EQ(during[i], outside) << "asked by effect " << i;
}

TEST(Sequence, SeesANameChangedBetweenTwoPasses) {
    std::string items;
    for (int i = 0; i < 12; ++i)
        items += (i ? "," : "") + ProbeItem(FormatString("P%d", i).c_str(), 0, 9, R"(, "Viewport/FxIn": "Late")");
    auto sequence = ParseSequence(R"({"Tracks": [{"Items": [)" + items + "]}]}");
    EXPECT_EQ(EffectAt(*sequence, 0, 0).FxInEffect, nullptr);
    fxBase& renamed = EffectAt(*sequence, 0, 7);
    renamed.Name = "Late";
    sequence->SetAllEffectStates(0);
    sequence->SetAllEffectStates(1);
    for (const SequenceItem& item : sequence->tracks[0]->items) EXPECT_EQ(item.effect->FxInEffect, &renamed);
}
