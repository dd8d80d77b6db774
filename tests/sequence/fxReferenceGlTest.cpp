// The reference effect driving its copy frame by frame: what each of its
// operations forwards to the copy (a recording effect), the copy shown only
// while the reference's file plays alone, and what links to a copied buffer
// effect once the copy is gone. Files under tests/data/DataTesmar/ref/.
#include "nimbar/sequence/fxReference.h"

#include "effects/buffers/BufferEffectTestSupport.h"
#include "nimbar/effects/buffers/fxBufferDisplay.h"
#include "nimbar/render/texture/Texture.h"
#include "nimbar/sequence/fxSequence.h"
#include "sequence/RecorderTestEffect.h"
#include "support/CountOf.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace buffer_test;
using namespace sequence_test;

namespace {

using Notes = std::vector<std::string>;

// ref/a.seq read as the application reads it: its reference copies "N" of ref/host.seq.
std::unique_ptr<Sequence> LoadAlone(const char* larger = "ref/host.seq") {
    RegisterRecorder();
    auto timeline = std::make_unique<Sequence>(0);
    LoadReference(*timeline, ReferenceTimeline(larger, "N"));
    return timeline;
}

fxReference& ReferenceIn(Sequence& timeline) { return dynamic_cast<fxReference&>(EffectAt(timeline, 0, 0)); }

int CountNotes(const std::string& what) {
    int n = 0;
    for (const std::string& note : Recorded()) n += note == what;
    return n;
}

} // namespace

TEST_F(BufferEffectGl, fxReferenceForwardsEachOperationToItsCopyInStepWithItsClock) {
    auto timeline = LoadAlone();
    fxReference& reference = ReferenceIn(*timeline);
    ASSERT_NE(reference.GetClone(), nullptr);
    Recorded().clear();
    struct Step {
        const char* what;
        std::function<void()> act;
        Notes notes;
    };
    const std::vector<Step> steps = {
        {"load", [&] { reference.SetState(2); }, {"copied OnLoad"}},
        // The copy's item starts a second before the host's: it is a second in.
        {"play", [&] { reference.SetState(3); }, {"copied OnPlay at 1"}},
        {"update",
         [&] {
             reference.requestedStep = 0.5f;
             reference.ExternalUpdate();
         },
         {"copied OnUpdate at 1.5"}},
        {"seek",
         [&] {
             reference.pendingSeek = 60;
             reference.ExternalUpdate();
         },
         {"copied OnSeek 60 1 0.5", "copied OnUpdate at 2"}},
        {"notices",
         [&] {
             reference.OnAttributeChanged(*reference.classInfo->FindAttribute("Name"));
             reference.OnAttributeChanged(*reference.classInfo->FindAttribute("Fx Name")); // the copy has none
             reference.OnAttributeEdited(*reference.classInfo->FindAttribute("FadeIn"));
             std::string name = "Old Label";
             reference.RenameLegacyAttribute(name);
             EXPECT_EQ(name, "Old Label") << "the copy's class does not rename the reference's attributes";
         },
         {"copied OnAttributeChanged Name", "copied OnAttributeEdited FadeIn", "copied RenameLegacyAttribute Old Label"}},
        {"stop", [&] { reference.SetState(2); }, {"copied OnStop"}},
        {"unload", [&] { reference.SetState(1); }, {"copied OnUnload"}},
        {"kill", [&] { reference.SetState(0); }, {"copied OnKillDemo", "copied destroyed"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(Recorded(), step.notes);
        if (step.what == std::string("play")) {
            EXPECT_FLOAT_EQ(reference.timeOffset, 1.0f);
        }
        Recorded().clear();
    }
    EXPECT_EQ(reference.GetClone(), nullptr);
    EXPECT_EQ(fxRecorder::Alive(), 0);

    // Destroyed while playing: the copy is stopped and killed first.
    auto alone = std::make_unique<fxReference>(fxReference::DeclareAttributes());
    alone->SequenceFile = "ref/host.seq";
    alone->FxName = "N";
    alone->sequence = timeline.get();
    alone->SetState(3);
    ASSERT_NE(alone->GetClone(), nullptr);
    alone->sequence = nullptr;
    Recorded().clear();
    alone.reset();
    EXPECT_EQ(Recorded(), (Notes{"copied OnStop", "copied OnUnload", "copied OnKillDemo", "copied destroyed"}));
    EXPECT_EQ(fxRecorder::Alive(), 0);
}

TEST_F(BufferEffectGl, fxReferenceShowsItsCopyAloneAndNothingInsideTheLargerFile) {
    {
        auto alone = LoadAlone();
        alone->playing = true;
        alone->SetAllEffectStates(2);
        Recorded().clear();
        PlayFrame(*alone, 0.0f);
        EndFrame();
        EXPECT_EQ(Recorded(), (Notes{"copied OnPlay at 1", "copied OnUpdate at 1"}));
    }
    Recorded().clear();
    RegisterRecorder();
    Sequence larger(0);
    ASSERT_TRUE(larger.LoadSequence("ref/host.seq", true, false));
    auto& host = dynamic_cast<fxSequence&>(*larger.FindEffectByName("Host"));
    auto& nested = dynamic_cast<fxReference&>(*host.nested.FindEffectByName("Reference"));
    EXPECT_EQ(nested.GetClone(), nullptr);
    larger.playing = true;
    larger.SetAllEffectStates(2);
    larger.time = 5.0f; // inside the host and the copied effect
    Recorded().clear();
    PlayFrame(larger, 0.0f);
    EndFrame();
    EXPECT_EQ(CountNotes("copied OnUpdate at 1"), 1) << "the effect itself, once";
    EXPECT_EQ(nested.state, 3);
}

// A texture cannot name a copy; a buffer bound after the copy's lets go of it with the copy.
TEST_F(BufferEffectGl, fxReferenceCopyingABufferEffectLeavesNoLinkToItsBuffer) {
    auto timeline = LoadAlone("ref/buffer.seq");
    fxReference& reference = ReferenceIn(*timeline);
    auto* copy = dynamic_cast<fxBufferDisplay*>(reference.GetClone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetRenderBuffer()->GetName(), "N");
    Texture texture;
    texture.params.referenceName = "Reference";
    texture.Resolve(timeline.get());
    EXPECT_EQ(texture.GetBufferLink(), nullptr) << "the reference publishes no buffer";

    timeline->playing = true;
    timeline->SetAllEffectStates(2);
    PlayFrame(*timeline, 0.0f);
    EXPECT_EQ(RenderBuffer::Current, copy->GetRenderBuffer()) << "the copy draws at the reference's place";
    RenderBuffer later;
    later.Create("Later", 16, 16, 0, 0x3);
    later.BeginRender(RenderBufferSettings{}, 1.0f);
    ASSERT_EQ(later.previous.Get(), copy->GetRenderBuffer());
    reference.SetState(0);
    EXPECT_EQ(reference.GetClone(), nullptr);
    EXPECT_EQ(later.previous.Get(), nullptr);
    RenderBuffer::Bind(nullptr);
    EndFrame();
}
