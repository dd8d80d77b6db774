// A buffer effect in a played timeline: its buffer's life, what each frame
// makes of it, and what points at it.
#include "nimbar/effects/buffers/fxBufferDisplay.h"

#include "effects/buffers/BufferEffectTestSupport.h"
#include "nimbar/render/texture/Texture.h"
#include "support/CountOf.h"
#include "support/TestColors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

using namespace buffer_test;

namespace {

// The name must belong to an effect of the timeline, as the result is dereferenced unchecked. The
// cast is to a reference, so an effect of another class throws std::bad_cast here instead of
// giving a null pointer to the test.
fxBufferDisplay& DisplayEffect(Sequence& sequence, const char* name) {
    return dynamic_cast<fxBufferDisplay&>(*sequence.FindEffectByName(name));
}

// A buffer effect "Target" (with these more properties) filled green, played
// for one frame, and `texture` resolved to it by name.
std::unique_ptr<Sequence> PlayGreenTarget(Texture& texture, const std::string& properties = "") {
    auto sequence = PlayedSequence("{\"Tracks\": [" +
                                   Track(Item("fxBufferDisplay", R"("Name": "Target")" + properties) + "," +
                                         Item("fxFill", R"("Color.g": 1, "Color.r": 0)")) +
                                   "]}");
    // One frame is played first, so that the green is in the buffer by the time the texture is
    // sampled.
    PlayFrame(*sequence, 0.0f);
    EndFrame();
    // The texture finds the buffer through the sequence, by the effect's name. The caller has to
    // keep the returned sequence for as long as it wants to sample: the buffer belongs to the
    // effect in it.
    texture.params.referenceName = "Target";
    texture.Resolve(sequence.get());
    return sequence;
}

} // namespace

TEST_F(BufferEffectGl, fxBufferDisplayIsNamedAtStartReleasedAtKillAndRecreatedByReInit) {
    auto sequence = PlayedSequence("{\"Tracks\": [" + Track(Item("fxBufferDisplay", R"("Name": "Blur")")) + "]}");
    fxBufferDisplay& effect = DisplayEffect(*sequence, "Blur");
    // This one reference serves the whole test, across the restart and the kill. It relies on the
    // effect keeping the same RenderBuffer object while the framebuffer inside is released and
    // made again.
    RenderBuffer& buffer = *effect.GetRenderBuffer();
    EXPECT_EQ(buffer.GetName(), "Blur");
    // No frame has been played yet, so the start alone must have named the buffer and created its
    // framebuffer.
    EXPECT_TRUE(buffer.framebuffer.IsCreated());
    EXPECT_EQ(CountOf(Log::Get().GetText(), "[Framebuffer] create Blur 64x64"), 1);
    // Three flag bits are compared under a mask: all three must be set, and the other flags may be
    // anything.
    EXPECT_EQ(buffer.framebuffer.GetFlags() & 0xE000000u, 0xE000000u) << "the default follows the screen";

    PlayFrame(*sequence, 0.0f);
    EXPECT_EQ(RenderBuffer::Current, &buffer) << "bound, and it stays bound for the effects after it";
    EndFrame();

    effect.Name = "Renamed";
    fxBase::RequestReInit(&effect);
    PlayFrame(*sequence, 0.0f);
    EndFrame();
    EXPECT_EQ(buffer.GetName(), "Renamed") << "a new Name is taken at the restart";
    // The old framebuffer kept under a new name would pass the check above but leave no such line
    // in the log.
    EXPECT_EQ(CountOf(Log::Get().GetText(), "[Framebuffer] create Renamed 64x64"), 1);

    effect.SetState(0);
    EXPECT_FALSE(buffer.framebuffer.IsCreated());
    EXPECT_EQ(buffer.GetName(), "");
    // The framebuffer is gone, so a current target still pointing at this buffer would send later
    // drawing to nothing.
    EXPECT_NE(RenderBuffer::Current, &buffer);
}

TEST_F(BufferEffectGl, fxBufferDisplayClearsWhatItDoesNotImport) {
    auto sequence = PlayedSequence("{\"Tracks\": [" + Track(Item("fxBufferDisplay", R"("Name": "Copy",
        "Clear": true, "Color": 1, "BackColor.b": 1)")) + "]}");
    // Buffer and "Default" are filled with different values, so each result tells where it came
    // from. Red is the imported colour, green would be the old content and the back colour a clear
    // after the import. Depth 1 and stencil 0 are cleared values; 0.25 and 5 would be the old
    // ones, 0.5 and 3 those of "Default".
    RenderBuffer& buffer = *DisplayEffect(*sequence, "Copy").GetRenderBuffer();
    buffer.framebuffer.AddStencil(); // as a stencil effect would have
    RenderBuffer::Bind(&buffer);
    Fill(kGreen, 0.25f, 5);
    // The frame is written out here because the red fill must reach "Default" after the frame
    // begins and before the effect imports from it.
    RenderBuffer::BeginFrame(0.0f, false);
    Fill(kRed, 0.5f, 3); // "Default"
    sequence->Update(0.0f);
    const GLuint id = buffer.framebuffer.GetFramebufferId();
    ExpectColor(ReadColor(id, 10, 10), kRed);
    EXPECT_FLOAT_EQ(ReadDepth(id, 10, 10), 1.0f);
    EXPECT_EQ(ReadStencil(id, 10, 10), 0);
    EndFrame();
}

TEST_F(BufferEffectGl, fxBufferDisplayAsAShadowMapIsSampledThroughItsDepthName) {
    auto sequence = PlayedSequence("{\"Tracks\": [" +
                                   Track(Item("fxBufferDisplay", R"("Name": "Shadow", "ShadowMap": true, "Clear": true)") +
                                         "," + Item("fxFill", R"("Depth": 0.25)")) +
                                   "]}");
    RenderBuffer& buffer = *DisplayEffect(*sequence, "Shadow").GetRenderBuffer();
    // Both bits are masked, so this asks for depth only to be set and colour to be absent at the
    // same time.
    EXPECT_EQ(buffer.framebuffer.GetFlags() & (FramebufferFlag_Color | FramebufferFlag_DepthOnly),
              FramebufferFlag_DepthOnly);
    PlayFrame(*sequence, 0.0f);
    EndFrame();
    Texture depth;
    depth.params.referenceName = "Shadow#Depth";
    depth.Resolve(sequence.get());
    const GLuint name = depth.GetGLTexture(nullptr, false);
    ASSERT_NE(name, 0u);
    // The fill's 0.25 must arrive, not the cleared depth of 1: that shows the fill drew into the
    // shadow map and that the name leads to its depth texture.
    EXPECT_NEAR(ReadTexelDepth(name, 5, 5), 0.25f, 0.01f);
}

TEST_F(BufferEffectGl, fxBufferDisplayWithUnbindIsPreparedButLeavesTheTargetBefore) {
    auto sequence = PlayedSequence("{\"Tracks\": [" +
                                   Track(Item("fxBufferDisplay", R"("Name": "Side", "Clear": true, "Unbind": true,
                                              "BackColor.g": 1)") +
                                         "," + Item("fxFill", R"("Color.b": 1, "Color.r": 0)")) +
                                   "]}");
    RenderBuffer& buffer = *DisplayEffect(*sequence, "Side").GetRenderBuffer();
    // The effect clears its buffer to green and hands the target back within its own update, so
    // the blue fill that follows lands in "Default". Each colour found in the other place would
    // mean that the unbind came too early or not at all.
    PlayFrame(*sequence, 0.0f);
    EXPECT_EQ(RenderBuffer::Current, &RenderBuffer::Default);
    EXPECT_EQ(buffer.previous.Get(), nullptr) << "forgotten once restored";
    ExpectColor(ReadColor(buffer.framebuffer.GetFramebufferId(), 5, 5), kGreen);
    ExpectColor(ReadColor(DefaultId(), 5, 5), kBlue);
    EndFrame();
}

TEST_F(BufferEffectGl, fxBufferDisplayFollowsItsFadeWithLodModuloFade) {
    auto sequence = PlayedSequence("{\"Tracks\": [" +
                                   Track(Item("fxBufferDisplay", R"("Name": "Lod", "LodModuloFade": true, "FadeIn": 60)")) +
                                   "]}");
    fxBufferDisplay& effect = DisplayEffect(*sequence, "Lod");
    RenderBuffer& buffer = *effect.GetRenderBuffer();
    // Each side at the fade's share of its pixels, at least 16 x 9; whole once the fade is over.
    float smallest = 1.0f;
    // The steps add up to 1.5 seconds: the first two fall within the fade, the last goes past its
    // end.
    for (float step : {0.25f, 0.25f, 1.0f}) {
        PlayFrame(*sequence, step);
        smallest = std::min(smallest, buffer.viewportScale.x);
        const float fade = effect.GetFade();
        SCOPED_TRACE(fade);
        // At a fade of 0.5 both sides get 32 of 64 pixels, a scale of 0.5. At 0.1 the floor gives
        // 6 pixels, so the minimums take over: 16 / 64 = 0.25 across and 9 / 64 = 0.140625 down.
        const float x = std::max(16.0f, std::floor(64.0f * fade)) / 64.0f;
        const float y = std::max(9.0f, std::floor(64.0f * fade)) / 64.0f;
        EXPECT_FLOAT_EQ(buffer.viewportScale.x, fade < 1.0f ? x : 1.0f);
        EXPECT_FLOAT_EQ(buffer.viewportScale.y, fade < 1.0f ? y : 1.0f);
        EXPECT_EQ(GlViewport()[2], static_cast<int>(std::lround(64.0f * buffer.viewportScale.x)));
        EndFrame();
    }
    EXPECT_FLOAT_EQ(effect.GetFade(), 1.0f);
    // Without this the loop would also pass if the fade stood at 1 from the first frame and the
    // scale never changed.
    EXPECT_LT(smallest, 0.6f) << "a part of the buffer during the fade";
}

TEST_F(BufferEffectGl, fxBufferDisplaySetsTheDebugBitWhileADebugSwitchIsOn) {
    auto sequence = PlayedSequence("{\"Tracks\": [" + Track(Item("fxBufferDisplay", R"("Name": "Dbg",
        "Debug/BufferDepth": true)")) + "]}");
    fxBufferDisplay& effect = DisplayEffect(*sequence, "Dbg");
    PlayFrame(*sequence, 0.0f);
    EndFrame();
    EXPECT_EQ(effect.flags & fxBaseFlags_DebugView, fxBaseFlags_DebugView);
    // The switch is turned off in the running effect without a restart, so the update has to take
    // the bit away again and not only set it.
    effect.output.debug[BufferEffectOutput::Debug_BufferDepth] = 0;
    PlayFrame(*sequence, 0.0f);
    EndFrame();
    EXPECT_EQ(effect.flags & fxBaseFlags_DebugView, 0u);
}

TEST_F(BufferEffectGl, fxBufferDisplayIsSampledByNameUntilItIsDestroyed) {
    Texture texture;
    auto sequence = PlayGreenTarget(texture);
    const GLuint name = texture.GetGLTexture(nullptr, false);
    ASSERT_NE(name, 0u);
    const std::array<uint8_t, 4> texel = ReadTexel(name, 3, 3);
    EXPECT_PIXEL_NEAR(texel, 0, 255, 0, 255);

    // Another buffer bound while the effect's was current names it as its previous one.
    RenderBuffer later;
    later.Create("Later", 32, 32, 0, 0x3);
    RenderBuffer::Bind(DisplayEffect(*sequence, "Target").GetRenderBuffer());
    later.BeginRender(RenderBufferSettings{}, 1.0f);
    // It must be set here, or finding it null after the destruction would prove nothing.
    ASSERT_NE(later.previous.Get(), nullptr);

    // The effect goes while the texture and `later` still refer to its buffer. Both references
    // must be dropped with it, or the next sampling or restore would follow a dangling pointer.
    sequence->Clear();
    EXPECT_EQ(texture.GetGLTexture(nullptr, false), 0u);
    EXPECT_EQ(texture.GetBufferLink(), nullptr);
    EXPECT_EQ(later.previous.Get(), nullptr);
    RenderBuffer::Bind(nullptr);
}

// A buffer that asked for its vector display but was made without the display
// classes cannot show: its textures answer 0, and each such answer is counted
// (the benchmarks refuse a figure of frames that drew one).
TEST_F(BufferEffectGl, ABufferWithoutItsRequestedDisplayIsSampledAsNothingAndCounted) {
    struct Case {
        bool displayClasses;
        bool sampled;
    };
    // The case without the classes comes last: it empties a static setting that this test does not
    // fill again.
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.displayClasses ? "with the display classes" : "without them");
        if (!c.displayClasses) RenderBuffer::SetDisplayClasses({});
        Texture texture;
        auto sequence = PlayGreenTarget(texture, R"(, "Vector/Enabled": true)");
        // The link exists in both cases, so a 0 below comes from the missing display and not from
        // an unresolved name.
        ASSERT_NE(texture.GetBufferLink(), nullptr);
        // The counter is static and keeps counting across cases, so only its difference over the
        // single call below is compared.
        const uint32_t blankBefore = Texture::blankBufferLinks;
        EXPECT_EQ(texture.GetGLTexture(nullptr, false) != 0, c.sampled);
        EXPECT_EQ(Texture::blankBufferLinks - blankBefore, c.sampled ? 0u : 1u);
        texture.Clear();
        sequence->Clear();
    }
}
