// The buffered nested sequence played on a 64 x 64 "Default": its buffer's
// life, the nested effects drawing into it, the target afterwards, an image
// sampling it by name; and what links to a buffer inside or of a nested
// sequence once the sequence is destroyed.
#include "nimbar/sequence/fxBufferSequence.h"

#include "effects/buffers/BufferEffectTestSupport.h"
#include "nimbar/effects/shader/ImagePrograms.h"
#include "nimbar/effects/buffers/fxBufferDefault.h"
#include "nimbar/effects/buffers/fxBufferDisplay.h"
#include "nimbar/effects/camera/fxCamera.h"
#include "nimbar/effects/camera/fxCameraReference.h"
#include "nimbar/render/texture/Texture.h"
#include "support/CountOf.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace buffer_test;
using namespace sequence_test;

namespace {

class fxBufferSequenceGl : public ImageEffectGl {};

// The nested timeline of the fxSequence (or fxBufferSequence) `name`, built from `text`.
Sequence& FillNested(Sequence& outer, const char* name, const std::string& text) {
    auto& nest = dynamic_cast<fxSequence&>(*outer.FindEffectByName(name));
    nest.nested.Parse(ParseOrFail(text), true, false);
    return nest.nested;
}

} // namespace

TEST_F(fxBufferSequenceGl, fxBufferSequenceDrawsItsNestedTimelineIntoItsBufferAndRestoresTheTarget) {
    auto outer = PlayedSequence(TimelineOfTracks(
        Track(Item("fxBufferSequence", R"("Name": "Screen", "SizePixel.x": 32, "SizePixel.y": 32, "KeepRatio": false,
                   "Clear": true, "BackColor.g": 1, "Debug/BufferAlpha": true)")) +
        "," + Track(Item("fxImage", R"("FX Buffer": "Screen", "2d/Fullscreen": true, "ColorBlend": 0)"))));
    auto& screen = dynamic_cast<fxBufferSequence&>(*outer->FindEffectByName("Screen"));
    EXPECT_EQ(CountOf(Log::Get().GetText(), "[Framebuffer] create Screen 32x32"), 1);
    // Blue over the left half of the screen, then a buffer of its own left bound.
    Sequence& nested = FillNested(*outer, "Screen", Timeline(
        Item("fxFill", R"("Color.r": 0, "Color.b": 1, "Viewport/RectIn.z": 0.5)") + "," +
        Item("fxBufferDisplay", R"("Name": "Inner", "SizePixel.x": 16, "SizePixel.y": 16, "KeepRatio": false,
             "Clear": true, "BackColor.r": 1)")));
    auto& inner = dynamic_cast<fxBufferDisplay&>(*nested.FindEffectByName("Inner"));

    RenderBuffer::BeginFrame(0.0f, false);
    ASSERT_EQ(RenderBuffer::Current, &RenderBuffer::Default);
    outer->Update(0.0f);
    EXPECT_EQ(RenderBuffer::Current, &RenderBuffer::Default) << "the target before it, whatever was left bound";
    EXPECT_EQ(inner.GetRenderBuffer()->previous.Get(), screen.GetRenderBuffer()) << "the inner one drew inside";
    EXPECT_NE(screen.flags & fxBaseFlags_DebugView, 0u);
    // The image shows the screen over the whole of "Default".
    EXPECT_PIXEL_NEAR(At(8, 32), 0, 0, 255, 255);
    EXPECT_PIXEL_NEAR(At(56, 32), 0, 255, 0, 255);
    ExpectColor(ReadColor(inner.GetRenderBuffer()->framebuffer.GetFramebufferId(), 4, 4), glm::vec4(1, 0, 0, 1));
    EndFrame();

    outer->SetAllEffectStates(0);
    EXPECT_FALSE(screen.GetRenderBuffer()->framebuffer.IsCreated()) << "released at 1 -> 0";
    EXPECT_TRUE(screen.nested.tracks.empty());
}

// Whatever links to a buffer effect inside a nested sequence, or to a
// buffered sequence's own buffer, reads none once the outer timeline is gone.
TEST_F(fxBufferSequenceGl, LinksIntoADestroyedNestedSequenceReadNone) {
    auto outer = PlayedSequence(TimelineOfTracks(Track(Item("fxSequence", R"("Name": "Holder")")) + "," +
                                                 Track(Item("fxBufferSequence", R"("Name": "Screen")"))));
    Sequence& nested = FillNested(*outer, "Holder", Timeline(Item("fxBufferDisplay", R"("Name": "Target")") + "," +
                                                             Item("fxCamera", R"("Name": "Main Camera")")));
    auto bufferDefault = std::make_unique<fxBufferDefault>(fxBufferDefault::DeclareAttributes());
    bufferDefault->FxBufferDisplay = "Target";
    FxClassInfo* cameraReferenceRecord = FxRegistry::GetInstance().FindClass("fxCameraReference");
    auto cameraReference = std::make_unique<fxCameraReference>(cameraReferenceRecord);
    cameraReference->FxCamera = "Main Camera";
    for (fxBase* effect : {static_cast<fxBase*>(bufferDefault.get()), static_cast<fxBase*>(cameraReference.get())}) {
        effect->sequence = &nested;
        effect->SetState(1);
        effect->sequence = nullptr;
    }
    ASSERT_NE(bufferDefault->partner.Get(), nullptr);
    ASSERT_NE(cameraReference->camera.Get(), nullptr);
    Texture target, screen;
    target.params.referenceName = "Target";
    target.Resolve(&nested);
    screen.params.referenceName = "Screen";
    screen.Resolve(outer.get());
    ASSERT_NE(target.GetBufferLink(), nullptr);
    ASSERT_NE(screen.GetBufferLink(), nullptr);
    RenderBuffer afterTarget, afterScreen;
    afterTarget.Create("After Target", 16, 16, 0, 0x3);
    afterScreen.Create("After Screen", 16, 16, 0, 0x3);
    auto& screenEffect = dynamic_cast<fxBufferSequence&>(*outer->FindEffectByName("Screen"));
    RenderBuffer::BeginFrame(0.0f, false);
    RenderBuffer::Bind(dynamic_cast<fxBufferDisplay&>(*nested.FindEffectByName("Target")).GetRenderBuffer());
    afterTarget.BeginRender(RenderBufferSettings{}, 1.0f);
    RenderBuffer::Bind(screenEffect.GetRenderBuffer());
    afterScreen.BeginRender(RenderBufferSettings{}, 1.0f);
    ASSERT_NE(afterTarget.previous.Get(), nullptr);
    ASSERT_NE(afterScreen.previous.Get(), nullptr);

    outer.reset();
    EXPECT_EQ(bufferDefault->partner.Get(), nullptr);
    EXPECT_EQ(cameraReference->camera.Get(), nullptr);
    EXPECT_EQ(target.GetBufferLink(), nullptr);
    EXPECT_EQ(screen.GetBufferLink(), nullptr);
    EXPECT_EQ(target.GetGLTexture(nullptr, false), 0u);
    EXPECT_EQ(afterTarget.previous.Get(), nullptr);
    EXPECT_EQ(afterScreen.previous.Get(), nullptr);
    RenderBuffer::Bind(nullptr);
    EndFrame();
    bufferDefault->SetState(0);
    cameraReference->SetState(0);
}
