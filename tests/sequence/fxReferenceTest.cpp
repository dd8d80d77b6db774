// The reference effect without GL: its record, its search for the effect it
// copies in the larger file (tests/data/DataTesmar/ref/), the copy's span,
// and files that would nest themselves while it searches. What it forwards
// to its copy is played in fxReferenceGlTest.cpp.
#include "nimbar/sequence/fxReference.h"

#include "effects/EffectClassChecks.h"
#include "nimbar/sequence/Sequence.h"
#include "nimbar/sequence/SequenceItem.h"
#include "nimbar/sequence/fxSequence.h"
#include "nimbar/effects/buffers/fxBufferDefault.h"
#include "nimbar/effects/camera/fxCameraReference.h"
#include "nimbar/core/Log.h"
#include "sequence/RecorderTestEffect.h"
#include "support/CountOf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>

using namespace sequence_test;
using namespace effect_checks;

TEST(fxReference, DeclaresTheLargerFileAndTheNameAndStartsAtTheMainFile) {
    ExpectOwnAttributes(*fxReference::DeclareAttributes(),
                        {{"Sequence File", FxAttributeType::File}, {"Fx Name", FxAttributeType::String}});
    const FxAttribute& file = *fxReference::GetClassInfo()->attributes[0];
    EXPECT_EQ(file.fileFilter, ".seq");
    EXPECT_EQ(file.defaultFolder, "seq/");
    const std::string saved = mainSequenceFile;
    mainSequenceFile = "seq/_Main_.seq";
    fxReference fresh(fxReference::GetClassInfo());
    EXPECT_EQ(fresh.SequenceFile, "seq/_Main_.seq");
    mainSequenceFile = saved;
    EXPECT_EQ(fresh.outputBuffer, nullptr) << "a reference publishes no buffer";
    ExpectSaveLoadSaveFixpoint(R"({"Class": "fxReference", "Properties": {
        "Name": "Ref", "Sequence File": "ref/host.seq", "Fx Name": "N"}})");
}

TEST(fxReference, CopiesTheFirstEffectOfItsNameThatOverlapsTheItemPlayingItsFile) {
    RegisterRecorder();
    ScopedTickRate rate(60.0f);
    struct Case {
        const char* file;
        const char* name;
        const char* label; // of the copy; null: no copy
        int32_t frameStart, frameEnd;
        int32_t fadeIn;
    };
    for (const Case& c : {
             // Two more "N": one ends before the host, the other comes later in track order.
             Case{"ref/host.seq", "N", "copied", -60, 239, 2},
             Case{"ref/prefix.seq", "N", "prefixed", 120, 239, 0}, // the host names the file with the data folder
             Case{"ref/extremes.seq", "N", "far", INT32_MIN, 2147483600, 0}, // the start clamped, the length kept
             Case{"ref/nooverlap.seq", "N", nullptr, 0, 0, 0},
             Case{"ref/nohost.seq", "N", nullptr, 0, 0, 0},
             Case{"ref/missing.seq", "N", nullptr, 0, 0, 0},
             Case{"ref/host.seq", "M", nullptr, 0, 0, 0}, // M does not overlap the host
             Case{"ref/host.seq", "", nullptr, 0, 0, 0},
             Case{"", "N", nullptr, 0, 0, 0},
         }) {
        SCOPED_TRACE(testing::Message() << c.file << " / " << c.name);
        Log::Get().Clear();
        {
            Sequence timeline(0);
            fxReference& reference = LoadReference(timeline, ReferenceTimeline(c.file, c.name));
            fxBase* clone = reference.GetClone();
            EXPECT_EQ(fxRecorder::Alive(), c.label ? 1 : 0) << "nothing of the larger file is left but the copy";
            if (c.label) {
                ASSERT_NE(clone, nullptr);
                auto* copy = dynamic_cast<fxRecorder*>(clone);
                ASSERT_NE(copy, nullptr);
                EXPECT_EQ(copy->Label, c.label);
                EXPECT_EQ(copy->FadeIn, c.fadeIn);
                EXPECT_EQ(copy->state, 1);
                EXPECT_EQ(copy->sequence, nullptr);
                ASSERT_NE(copy->item, nullptr);
                EXPECT_EQ(copy->item->FrameStart, c.frameStart);
                EXPECT_EQ(copy->item->FrameEnd, c.frameEnd);
            } else {
                EXPECT_EQ(clone, nullptr);
            }
            EXPECT_EQ(reference.outputBuffer, nullptr);
        }
        EXPECT_EQ(fxRecorder::Alive(), 0);
        EXPECT_EQ(Log::Get().GetText(), "") << "a reference that finds nothing says nothing";
    }
}

TEST(fxReference, StaysEmptyInsideANestedTimeline) {
    RegisterRecorder();
    ScopedTickRate rate(60.0f);
    fxSequence holder(fxSequence::DeclareAttributes());
    fxReference& reference = LoadReference(holder.nested, ReferenceTimeline("ref/host.seq", "N"));
    EXPECT_EQ(reference.GetClone(), nullptr);
    EXPECT_EQ(fxRecorder::Alive(), 0);
    // Alone the same timeline finds its copy.
    Sequence alone(0);
    EXPECT_NE(LoadReference(alone, ReferenceTimeline("ref/host.seq", "N")).GetClone(), nullptr);
}

// A copy belongs to no timeline: the partner searches inside a copied nested
// sequence end at the copy and find nothing.
TEST(fxReference, PartnerSearchesInsideACopiedNestedSequenceFindNothing) {
    RegisterRecorder();
    ScopedTickRate rate(60.0f);
    Sequence timeline(0);
    fxReference& reference = LoadReference(timeline, ReferenceTimeline("ref/nestedcopy.seq", "N"));
    auto* copy = dynamic_cast<fxSequence*>(reference.GetClone());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->nested.tracks.size(), 1u) << "the copy plays its own file";
    auto& follower = dynamic_cast<fxCameraReference&>(*copy->nested.FindEffectByName("Follower"));
    auto& bufferSwitch = dynamic_cast<fxBufferDefault&>(*copy->nested.FindEffectByName("Switch"));
    EXPECT_EQ(follower.state, 1);
    EXPECT_EQ(follower.camera.Get(), nullptr);
    EXPECT_EQ(bufferSwitch.partner.Get(), nullptr);
    EXPECT_EQ(copy->nested.FindEffect("Main Camera", nullptr, true), nullptr);
}

// A copied reference belongs to no timeline: it copies nothing in turn.
TEST(fxReference, ACopiedReferenceStaysEmpty) {
    RegisterRecorder();
    ScopedTickRate rate(60.0f);
    Log::Get().Clear();
    Sequence timeline(0);
    fxReference& reference = LoadReference(timeline, ReferenceTimeline("ref/refsource.seq", "N"));
    auto* copy = dynamic_cast<fxReference*>(reference.GetClone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->SequenceFile, "ref/host.seq");
    EXPECT_EQ(copy->state, 1);
    EXPECT_EQ(copy->GetClone(), nullptr);
    EXPECT_EQ(fxRecorder::Alive(), 0);
    EXPECT_EQ(Log::Get().GetText(), "");
}

TEST(fxReference, ALargerFileThatPlaysItselfIsRefusedOnceAndTheCopyIsStillMade) {
    RegisterRecorder();
    ScopedTickRate rate(60.0f);
    Log::Get().Clear();
    Sequence timeline(0);
    fxReference& reference = LoadReference(timeline, ReferenceTimeline("ref/selfnesting.seq", "N"));
    EXPECT_NE(reference.GetClone(), nullptr);
    EXPECT_EQ(CountOf(Log::Get().GetText(), "[fxSequence] "), 1) << Log::Get().GetText();
    EXPECT_EQ(CountOf(Log::Get().GetText(), "ref/selfnesting.seq"), 1);
}

TEST(fxReference, TheCopysSpanIsWorkedOutIn64BitsAndKeptWithinInt32) {
    struct Case {
        int32_t sourceStart, sourceEnd, hostStart;
        int32_t frameStart, frameEnd;
    };
    for (const Case& c : {Case{400, 699, 300, 100, 399}, Case{0, 0, 0, 0, 0}, Case{-100, -50, 100, -200, -150},
                          Case{INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MAX},
                          Case{INT32_MAX - 5, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MAX},
                          Case{INT32_MIN, INT32_MIN + 10, 0, INT32_MIN, INT32_MIN + 10},
                          Case{INT32_MIN, INT32_MIN + 10, 1, INT32_MIN, INT32_MIN + 10}}) {
        SCOPED_TRACE(testing::Message() << c.sourceStart << ".." << c.sourceEnd << " under " << c.hostStart);
        int32_t start = 0, end = 0;
        fxReference::GetCloneSpan(c.sourceStart, c.sourceEnd, c.hostStart, start, end);
        EXPECT_EQ(start, c.frameStart);
        EXPECT_EQ(end, c.frameEnd);
    }
}

// A timeline of many references to one file would read and build that file
// once for each of them.
TEST(fxReference, ReferencesStartedInOnePassShareOneReadingOfTheirFile) {
    RegisterRecorder();
    ScopedTickRate rate(60.0f);
    const std::string item = R"({"FrameStart": 0, "FrameEnd": 600, "FX": {"Class": "fxReference",
        "Properties": {"Sequence File": "ref/host.seq", "Fx Name": "N"}}})";
    // Each reading of ref/host.seq loads its "M", which is never copied.
    const auto readings = [] { return std::count(Recorded().begin(), Recorded().end(), "M OnAttributeChanged Name"); };
    Recorded().clear();
    {
        Sequence timeline(0);
        fxReference& first = LoadReference(timeline, R"({"Tracks": [{"Items": [)" + item + "," + item + "," + item + "]}]}");
        EXPECT_EQ(readings(), 1);
        EXPECT_EQ(fxRecorder::Alive(), 3) << "three copies; the reading went with the pass";
        for (const SequenceItem& each : timeline.tracks[0]->items) {
            const auto* copy = dynamic_cast<const fxRecorder*>(dynamic_cast<fxReference&>(*each.effect).GetClone());
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(copy->Label, "copied");
        }
        first.SetState(0);
        first.SetState(1); // started alone: it reads the file itself
        EXPECT_EQ(readings(), 2);
        EXPECT_EQ(fxRecorder::Alive(), 3);
    }
    EXPECT_EQ(fxRecorder::Alive(), 0);
}
