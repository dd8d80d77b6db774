/*
 * Drives render buffers against a live OpenGL context and checks the outcome by reading back
 * pixels, depth, stencil, viewports, texture formats and log text. Most tests create one or more
 * buffers, make one current with Bind or BeginRender, and look at what that did to the buffer left
 * and the buffer entered. The whole-frame tests go through BeginFrame and EndFrame and read the
 * window, framebuffer 0. Clock, Current, Default, the letterbox, the display classes and the log
 * are shared static state, so the fixture resets them around each test.
 */
#include "nimbar/render/buffer/RenderBuffer.h"

#include "nimbar/core/Log.h"
#include "nimbar/render/builtin/BuiltinShaders.h"
#include "nimbar/render/target/Letterbox.h"
#include "nimbar/render/builtin/shCopyColor2D.h"
#include "nimbar/render/builtin/shDrawRect2D.h"
#include "render/buffer/CountingDisplay.h"
#include "render/shader/ShaderTestSupport.h"
#include "support/CountOf.h"
#include "support/GlEnvironment.h"
#include "support/GlReadBack.h"
#include "support/TestColors.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <initializer_list>
#include <string>

namespace {

using Viewport = std::array<GLint, 4>;

// Every test starts with a fresh frame clock and leaves no buffer current,
// "Default" released, no letterbox and no display classes.
class RenderBufferGl : public testing::Test {
protected:
    // Tests set the clock by hand (frame 12, decay slot 31), one switches Default to a half-float
    // format, and many count log lines, so all three go back to a known state before the next body
    // runs.
    void SetUp() override {
        RenderBuffer::Clock = {};
        RenderBuffer::SetDefaultFormat(0, 0x400);
        Log::Get().Clear();
    }
    // Runs after the locals of the test body are gone. The letterbox is kept as a pointer to such
    // a local, so it must be dropped here before a later EndFrame could read it. Current is
    // cleared before Default is released, so that no buffer is current during that release.
    void TearDown() override {
        RenderBuffer::Current = nullptr;
        RenderBuffer::Default.Release();
        RenderBuffer::SetLetterbox(nullptr);
        CountingDisplay::Uninstall();
        ReleaseBuiltinShaders();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
};

} // namespace

TEST_F(RenderBufferGl, CreateDoesNothingForTheSameSizeAndDisplayBits) {
    RenderBuffer buffer;
    buffer.Create("Same", 64, 32, 0, 0x3);
    buffer.Create("Same", 64, 32, 0, 0x7); // new flags alone
    // The log is the witness: a second "create" line would mean that the framebuffer had been made
    // again.
    EXPECT_EQ(CountOf(Log::Get().GetText(), "[Framebuffer] create Same 64x32"), 1);
    // 0x7 adds the stencil bit 0x4 to 0x3. Its absence shows the second call returned early, so a
    // caller cannot gain an attachment by calling Create with the same size and display bits.
    EXPECT_EQ(buffer.framebuffer.GetFlags() & 0x4, 0u) << "the flags are not compared";

    buffer.Create("Same", 64, 32, 0x1000000, 0x3);
    EXPECT_EQ(CountOf(Log::Get().GetText(), "[Framebuffer] create Same 64x32"), 2) << "new display bits re-create";
    EXPECT_EQ(CountOf(Log::Get().GetText(), "[Framebuffer] destroy Same 64x32"), 1);
    EXPECT_EQ(buffer.GetName(), "Same");
    EXPECT_EQ(buffer.framebuffer.GetName(), "Same");
}

TEST_F(RenderBufferGl, TheFrameClockAdvancesWithEachFrameAndStillFramesHaveNoTime) {
    RenderBuffer::CreateDefault(64, 64);
    // step and still go into BeginFrame; the other three are what the clock must hold after that
    // frame.
    struct Frame {
        float step;
        bool still;
        double total;
        float time;
        int decayIndex;
    };
    // The rows build on each other. totalTime adds the step of still frames too: 0.5 + 0.25 + 0 +
    // 0.125 = 0.875. decayIndex moves on only when the frame time is not 0, which happens in two
    // of the four rows.
    const std::initializer_list<Frame> frames = {
        {0.5f, true, 0.5, 0.0f, 0},     // a still frame: no time, the decay slot stays
        {0.25f, false, 0.75, 0.25f, 1}, // a playing frame
        {0.0f, false, 0.75, 0.0f, 1},   // the loader bar's frames: step 0
        {0.125f, false, 0.875, 0.125f, 2},
    };
    uint32_t counter = 0;
    for (const Frame& f : frames) {
        SCOPED_TRACE(testing::Message() << "step " << f.step << (f.still ? " still" : ""));
        RenderBuffer::BeginFrame(f.step, f.still);
        RenderBuffer::EndFrame(0);
        // The counter goes up for still frames and for frames of step 0 as well, since it tells
        // frames apart and does not measure time.
        EXPECT_EQ(RenderBuffer::Clock.frameCounter, ++counter);
        EXPECT_FLOAT_EQ(RenderBuffer::Clock.frameStep, f.step);
        EXPECT_FLOAT_EQ(RenderBuffer::Clock.frameTime, f.time);
        EXPECT_DOUBLE_EQ(RenderBuffer::Clock.totalTime, f.total);
        EXPECT_EQ(RenderBuffer::Clock.decayIndex, f.decayIndex);
    }
    // From slot 31 the index goes to 0, so this also shows the wrap after 32 slots. If NaN were
    // taken for a still frame, the index would stay at 31.
    RenderBuffer::Clock.decayIndex = 31;
    RenderBuffer::BeginFrame(NAN, false);
    RenderBuffer::EndFrame(0);
    EXPECT_EQ(RenderBuffer::Clock.decayIndex, 0) << "a frame time that is not a number counts as not 0";
}

TEST_F(RenderBufferGl, AFrameStartsClearedAfterAnEffectLeftDepthAndStencilWritesOff) {
    RenderBuffer::CreateDefault(64, 64);
    RenderBuffer::BeginFrame(0.0f, false);
    // Red, depth 0.25 and stencil 5 differ from the cleared values, so a clear that did not reach
    // one of them can be told from one that did.
    Fill(kRed, 0.25f, 5);
    // glClear obeys the write masks: with depth writes still off, the clear of the next frame
    // would leave 0.25 in the depth buffer.
    glDepthMask(GL_FALSE); // as an effect may leave it; EndFrame leaves the stencil mask at 0
    RenderBuffer::EndFrame(0);
    RenderBuffer::BeginFrame(0.0f, false);
    const GLuint id = RenderBuffer::Default.framebuffer.GetFramebufferId();
    ExpectColor(ReadColor(id, 1, 1), {0, 0, 0, 1});
    EXPECT_FLOAT_EQ(ReadDepth(id, 1, 1), 1.0f) << "not the depth of the frame before";
    // Starts as GL_FALSE so that a query which writes nothing cannot pass the check.
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_EQ(depthWrites, GL_TRUE) << "this frame's effects write depth again";
    RenderBuffer::EndFrame(0);
    // A clear the frame asks for later (a buffer effect's) reaches depth and stencil too.
    RenderBuffer::Bind(nullptr);
    RenderBuffer::Default.framebuffer.Clear(7);
    EXPECT_FLOAT_EQ(ReadDepth(id, 1, 1), 1.0f);
    EXPECT_EQ(ReadStencil(id, 1, 1), 0);
}

TEST_F(RenderBufferGl, BindingAgainInOneFrameRestoresTheViewportItWasLeftWith) {
    RenderBuffer a, b;
    a.Create("A", 64, 64, 0, 0x3);
    b.Create("B", 32, 16, 0, 0x3);
    // Setting the counter by hand stands in for BeginFrame: Bind goes by this number to tell
    // whether a buffer was already bound in the current frame.
    RenderBuffer::Clock.frameCounter = 10;

    EXPECT_EQ(RenderBuffer::Bind(&a), nullptr);
    EXPECT_EQ(RenderBuffer::Current, &a);
    EXPECT_EQ(GlViewport(), (Viewport{0, 0, 64, 64}));
    EXPECT_EQ(static_cast<GLuint>(GlInteger(GL_DRAW_FRAMEBUFFER_BINDING)), a.framebuffer.GetFramebufferId());
    glViewport(8, 8, 16, 16); // an effect's output viewport
    // Bind returns the buffer that was current, so a caller can bind it again later. Leaving A
    // here is also what keeps its viewport of 8, 8, 16, 16 for the next bind.
    EXPECT_EQ(RenderBuffer::Bind(&b), &a);
    EXPECT_EQ(GlViewport(), (Viewport{0, 0, 32, 16}));
    RenderBuffer::Bind(&a);
    EXPECT_EQ(GlViewport(), (Viewport{8, 8, 16, 16})) << "bound again in the same frame";

    RenderBuffer::Clock.frameCounter = 11;
    // A is still current, yet the new frame number alone makes Bind drop the viewport left over
    // from frame 10.
    RenderBuffer::Bind(&a);
    EXPECT_EQ(GlViewport(), (Viewport{0, 0, 64, 64})) << "a new frame starts from the whole picture";
    // The scale applies to each axis of the 64x64 buffer: 64 * 0.5 = 32 wide and 64 * 0.25 = 16
    // high.
    a.viewportScale = {0.5f, 0.25f};
    RenderBuffer::Clock.frameCounter = 12;
    RenderBuffer::Bind(&a);
    EXPECT_EQ(GlViewport(), (Viewport{0, 0, 32, 16})) << "the scaled picture";
    // No local buffer should still be current when it goes out of scope, because releasing the
    // current one rebinds Default, as the last test shows.
    RenderBuffer::Current = nullptr;
}

TEST_F(RenderBufferGl, BindResizesAScreenRelativeBufferBeforeSettingTheViewport) {
    RenderBuffer::Default.Create("Default", 64, 64, 0, 0x3); // the screen
    RenderBuffer relative;
    // The two high flags tie the size to the screen. 32 is half of the screen's 64 at creation, so
    // a screen of 128 must turn it into 64.
    relative.Create("Relative", 32, 32, 0, 0x3 | 0x4000000 | 0x8000000);
    RenderBuffer::Default.Create("Default", 128, 128, 0, 0x3); // the screen grows
    RenderBuffer::Clock.frameCounter += 1;
    // Bind has to resize first: a viewport taken before the resize would cover 32x32, a quarter of
    // the new picture.
    RenderBuffer::Bind(&relative);
    EXPECT_EQ(relative.GetWidth(), 64);
    EXPECT_EQ(relative.GetHeight(), 64);
    EXPECT_EQ(GlViewport(), (Viewport{0, 0, 64, 64})) << "the viewport of the new size";
    RenderBuffer::Current = nullptr;
}

TEST_F(RenderBufferGl, DisplaysRenderWhenTheirBufferIsLeftAfterBeingDrawnInto) {
    CountingDisplay::Install();
    RenderBuffer a, b;
    a.Create("A", 64, 32, 0x1000000, 0x3); // the vector display requested
    b.Create("B", 16, 16, 0, 0x3);
    ASSERT_EQ(CountingDisplay::counts.created, 1);
    // The cast holds because Install makes the factory produce CountingDisplay objects only.
    // Passing false looks the display up without creating one or marking it as used.
    const auto* display = static_cast<const CountingDisplay*>(a.GetDisplay(0, false));
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->GetName(), "A.Vector");
    EXPECT_EQ(display->GetWidth(), 64);
    EXPECT_EQ(display->GetHeight(), 32);
    EXPECT_EQ(a.GetUsedDisplays(), 0u) << "a look without create marks nothing";

    RenderBuffer::Bind(&a);
    // Leaving a buffer renders the displays marked as used since their last render. The lookup
    // above passed false, so A has no mark and nothing renders.
    RenderBuffer::Bind(&b);
    EXPECT_EQ(CountingDisplay::counts.renders, 0) << "nothing was drawn into it";

    RenderBuffer::Bind(&a);
    // Passing true marks the display as used even though it already exists; bit 0 of the used mask
    // stands for kind 0.
    EXPECT_EQ(a.GetDisplay(0, true), display);
    EXPECT_EQ(a.GetUsedDisplays(), 1u);
    // Binding the current buffer to itself counts as leaving it, so the marked display renders now
    // and the mark is cleared.
    RenderBuffer::Bind(&a); // the same buffer again
    EXPECT_EQ(CountingDisplay::counts.renders, 1) << "rendered before the second bind";
    RenderBuffer::Bind(&b);
    EXPECT_EQ(CountingDisplay::counts.renders, 1) << "the mark went with the first render";

    RenderBuffer::Bind(&a);
    a.GetDisplay(0, true);
    // Binding nothing also leaves A, so a display used last in a frame still gets rendered.
    RenderBuffer::Bind(nullptr); // as EndFrame does
    EXPECT_EQ(CountingDisplay::counts.renders, 2);
    EXPECT_EQ(CountingDisplay::counts.created, 1) << "one display all along";
    RenderBuffer::Current = nullptr;
}

TEST_F(RenderBufferGl, ADisplayMadeOnFirstAccessGetsTheStoredSetup) {
    CountingDisplay::Install();
    // The buffer keeps the pointer to a setup and not a copy, so both setups are declared before
    // it and outlive it.
    SwitchSetup on(true, DisplayKind_Fluid), off(false, DisplayKind_Fluid);
    RenderBuffer buffer;
    buffer.SetDisplaySetup(DisplayKind_Fluid, &on);
    EXPECT_EQ(buffer.GetDisplayBits(), 0x2000000u);
    // The second call changes only the request bit: it takes 0x2000000 away again but does not
    // replace the stored pointer, which is checked further down.
    buffer.SetDisplaySetup(DisplayKind_Fluid, &off);
    EXPECT_EQ(buffer.GetDisplayBits(), 0u) << "a disabled setup stops the request";

    buffer.Create("Fluid", 32, 32, buffer.GetDisplayBits(), 0x3);
    // The display bits passed to Create were 0, so the fluid display is not made yet and the
    // access below has to make it.
    EXPECT_EQ(CountingDisplay::counts.created, 0);
    Log::Get().Clear();
    const auto* fluid = static_cast<const CountingDisplay*>(buffer.GetDisplay(DisplayKind_Fluid, true));
    ASSERT_NE(fluid, nullptr);
    EXPECT_EQ(fluid->setup, &on) << "the setup stored first stays";
    EXPECT_EQ(fluid->GetName(), "Fluid.Fluid");
    // The literal is split because a hex escape takes every hex digit after it: the D of "Display"
    // directly behind \x82 would become part of the escape.
    EXPECT_NE(Log::Get().GetText().find("\xEE\x80\x82"
                                        "Display Fluid creation on first access in framebuffer Fluid"),
              std::string::npos)
        << Log::Get().GetText();
    EXPECT_EQ(buffer.GetDisplay(DisplayKind_Particles, true), nullptr) << "no class for particles";
    EXPECT_EQ(buffer.GetDisplay(7, true), nullptr);
}

TEST_F(RenderBufferGl, AFirstAccessThatMakesNoDisplayIsLoggedOnceOnALineOfItsOwn) {
    struct Case {
        const char* what;
        bool classes;
        int kind;
        const char* line;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"a kind without a class", true, DisplayKind_Particles,
              "\xEE\x80\x82"
              "Display Particles creation on first access in framebuffer Slots\n"},
             {"no display classes at all", false, DisplayKind_Vector,
              "\xEE\x80\x82"
              "Display Vector creation on first access in framebuffer Slots\n"},
         }) {
        SCOPED_TRACE(c.what);
        if (c.classes) CountingDisplay::Install();
        else CountingDisplay::Uninstall();
        RenderBuffer buffer;
        buffer.Create("Slots", 16, 16, 0, 0x3);
        Log::Get().Clear();
        // Both accesses fail, but only the first may log. The buffer has to remember the attempt,
        // or code that asks every frame would fill the log.
        EXPECT_EQ(buffer.GetDisplay(c.kind, true), nullptr);
        EXPECT_EQ(buffer.GetDisplay(c.kind, true), nullptr);
        // The expected text ends in a line break. If the message came without one, this line would
        // be joined to it and the count of c.line would be 0.
        Log::Get().Print("[Test] next line\n");
        EXPECT_EQ(CountOf(Log::Get().GetText(), "creation on first access"), 1) << Log::Get().GetText();
        EXPECT_EQ(CountOf(Log::Get().GetText(), c.line), 1) << "ends its line: " << Log::Get().GetText();

        // The new size forces a re-creation, which also forgets that the access was logged. The
        // log is not cleared in between, so the count goes from 1 to 2.
        buffer.Create("Slots", 32, 32, 0, 0x3);
        buffer.GetDisplay(c.kind, true);
        EXPECT_EQ(CountOf(Log::Get().GetText(), "creation on first access"), 2) << "a re-created buffer logs again";
    }
}

TEST_F(RenderBufferGl, CreateFromSettingsSizesTheBufferOnTheScreenWithTheVectorDisplay) {
    CountingDisplay::Install();
    RenderBuffer::Default.Create("Default", 128, 64, 0, 0x3); // the screen
    RenderBufferSettings fixed;
    fixed.sizePixel = {48, 24};
    fixed.keepRatio = 0;
    fixed.repeatUv = 0;
    // Starts from the fixed settings to keep keepRatio and repeatUv at 0. The pixel size is then
    // zeroed so that the size in units takes effect.
    RenderBufferSettings units = fixed;
    units.sizePixel = {0, 0};
    units.sizeUnit = {0.5f, 0.25f};
    units.interpColor = 0;
    units.colorFormat = 2;
    // Inherits the half-float colour format from units, yet the row below expects no colour
    // texture: a shadow map has depth alone. With both sizes 0 it falls back to the screen's
    // 128x64.
    RenderBufferSettings shadow = units;
    shadow.sizeUnit = {0, 0};
    shadow.shadowMap = 1;

    struct Case {
        const char* what;
        RenderBufferSettings settings;
        int width, height;
        uint32_t flags;     // after the framebuffer's normalisation
        GLint colorFormat;  // 0: no colour texture
    };
    // In the third row both units are multiplied by the screen height of 64: 0.5 * 64 = 32 and
    // 0.25 * 64 = 16. Taking the width of 128 for the first would give 64. In its flags, 0x800 is
    // the half-float bit and 0x3 asks for colour and depth.
    for (const Case& c : std::initializer_list<Case>{
             {"defaults: the screen size, following the screen", RenderBufferSettings{}, 128, 64, 0x0E000103, GL_RGBA8},
             {"fixed pixels", fixed, 48, 24, 0x3, GL_RGBA8},
             {"units of the screen height, half-float, nearest", units, 32, 16, 0x06000A03, GL_RGBA16F},
             {"a shadow map without a size is the screen size", shadow, 128, 64, 0x10000002, 0},
         }) {
        SCOPED_TRACE(c.what);
        // The counts are static and would add up over the rows; resetting them here makes
        // "created" count this buffer alone.
        CountingDisplay::counts = {};
        RenderBuffer buffer;
        buffer.CreateFromSettings("Settings", c.settings);
        EXPECT_EQ(buffer.GetName(), "Settings");
        EXPECT_EQ(buffer.GetWidth(), c.width);
        EXPECT_EQ(buffer.GetHeight(), c.height);
        EXPECT_EQ(buffer.framebuffer.GetFlags(), c.flags) << std::hex << buffer.framebuffer.GetFlags();
        EXPECT_TRUE(buffer.framebuffer.IsComplete());
        EXPECT_EQ(glCheckNamedFramebufferStatus(buffer.framebuffer.GetFramebufferId(), GL_FRAMEBUFFER),
                  static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        const GLuint color = buffer.framebuffer.GetColorTexture();
        // A shadow map has texture name 0, which has no format to query, so 0 stands for "no
        // colour texture" on both sides.
        EXPECT_EQ(color ? TextureLevelParameter(color, GL_TEXTURE_INTERNAL_FORMAT) : 0, c.colorFormat);
        EXPECT_EQ(TextureLevelParameter(buffer.framebuffer.GetDepthTexture(), GL_TEXTURE_INTERNAL_FORMAT),
                  GL_DEPTH_COMPONENT24);

        EXPECT_EQ(buffer.GetDisplayBits(), 0x1000000u) << "the vector display and no other";
        EXPECT_EQ(CountingDisplay::counts.created, 1);
        EXPECT_NE(buffer.GetDisplay(DisplayKind_Vector, false), nullptr);
        EXPECT_EQ(buffer.GetDisplay(DisplayKind_Fluid, false), nullptr) << "the fluid display comes on first access";
    }

    RenderBuffer following, fixedSize;
    following.CreateFromSettings("Following", RenderBufferSettings{});
    fixedSize.CreateFromSettings("Fixed", fixed);
    RenderBuffer::Default.Create("Default", 64, 32, 0, 0x3); // the screen shrinks
    // EnsureTargets is called directly, without a Bind, to bring the size up to date. The buffer
    // with default settings halves along with the screen, while the one in fixed pixels keeps
    // 48x24.
    following.framebuffer.EnsureTargets();
    fixedSize.framebuffer.EnsureTargets();
    EXPECT_EQ(following.GetWidth(), 64);
    EXPECT_EQ(following.GetHeight(), 32);
    EXPECT_EQ(fixedSize.GetWidth(), 48);
    EXPECT_EQ(fixedSize.GetHeight(), 24);
}

TEST_F(RenderBufferGl, ReCreationDeletesEveryDisplayAlsoOnesMadeOnFirstAccess) {
    CountingDisplay::Install();
    RenderBuffer buffer;
    buffer.Create("Grows", 32, 32, 0, 0x3); // no display requested
    // Made on access and not through the display bits, so a re-creation that looked only at the
    // requested displays would miss it.
    buffer.GetDisplay(DisplayKind_Vector, true);
    ASSERT_EQ(CountingDisplay::counts.created, 1);
    buffer.Create("Grows", 64, 64, 0, 0x3);
    EXPECT_EQ(CountingDisplay::counts.destroyed, 1) << "none survives at its old size";
    // No display bits were passed, so Create does not make a replacement; the slot stays empty
    // until the next access that passes true.
    EXPECT_EQ(buffer.GetDisplay(DisplayKind_Vector, false), nullptr);
    const auto* display = static_cast<const CountingDisplay*>(buffer.GetDisplay(DisplayKind_Vector, true));
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->GetWidth(), 64);
    buffer.Release();
    EXPECT_EQ(CountingDisplay::counts.destroyed, 2);
}

TEST_F(RenderBufferGl, BeginRenderCopiesTheCameraItsSettingNames) {
    RenderBuffer::Default.Create("Default", 64, 64, 0, 0x3);
    RenderBuffer::Default.camera.position = {1, 2, 3};
    RenderBuffer::Default.UpdateCamera(glm::mat4(1.0f));
    // Fills the cached inverse of Default only. The other buffer's cache is not filled here, so
    // the copy is checked with differing values of inverseViewValid.
    RenderBuffer::GetInverseView(RenderBuffer::Default); // a cached inverse goes along
    RenderBuffer other, buffer;
    other.Create("Other", 32, 32, 0, 0x3);
    // Differs from Default in projection mode, eye and matrix, so a camera copied from the wrong
    // buffer fails the comparisons.
    other.camera.projectionMode = 2;
    other.camera.lookAtEye = {5, 5, 5};
    other.UpdateCamera(glm::mat4(2.0f));
    buffer.Create("Copies", 16, 16, 0, 0x3);

    struct Case {
        int32_t setting;
        RenderBuffer* source;
    };
    for (const Case& c : {Case{RenderBufferSource_Default, &RenderBuffer::Default},
                          Case{RenderBufferSource_Current, &other}}) {
        SCOPED_TRACE(c.setting);
        // Without this reset, the values copied by the row before could hide a BeginRender that
        // copies nothing.
        buffer.camera = RenderCamera{};
        // Other is current in both rows, so the first row shows that Default is used even when it
        // is not the current buffer.
        RenderBuffer::Bind(&other);
        RenderBufferSettings settings;
        settings.camera = c.setting;
        buffer.BeginRender(settings, 1.0f);
        const RenderCamera& got = buffer.camera;
        const RenderCamera& want = c.source->camera;
        EXPECT_EQ(got.position, want.position);
        EXPECT_EQ(got.projectionMode, want.projectionMode);
        EXPECT_EQ(got.lookAtEye, want.lookAtEye);
        EXPECT_EQ(got.projection, want.projection);
        EXPECT_EQ(got.view, want.view);
        EXPECT_EQ(got.mvp, want.mvp);
        EXPECT_EQ(got.inverseView, want.inverseView);
        EXPECT_EQ(got.inverseViewValid, want.inverseViewValid);
        // The buffer remembered as previous is the one that was current at BeginRender, whichever
        // camera the setting names.
        EXPECT_EQ(buffer.previous.Get(), &other);
        EXPECT_EQ(RenderBuffer::Current, &buffer);
    }
    RenderBuffer::Current = nullptr;
}

TEST_F(RenderBufferGl, ANewResolutionScaleCarriesThePictureOverUnlessItClears) {
    RenderBuffer buffer;
    buffer.Create("Lod", 64, 64, 0, 0x3);
    RenderBuffer::Bind(&buffer);
    Fill(kRed);
    glEnable(GL_SCISSOR_TEST);
    // Clears and draws obey the scissor box, so only x from 32 to 63 turns green and the left half
    // stays red.
    glScissor(32, 0, 32, 64);
    Fill(kGreen); // the right half
    glDisable(GL_SCISSOR_TEST);

    RenderBufferSettings settings;
    settings.lodViewport = 0.5f;
    // The scale drops from 1 to 0.5, so the 64x64 picture is redrawn into the lower left 32x32.
    buffer.BeginRender(settings, 1.0f);
    EXPECT_EQ(buffer.viewportScale, glm::vec2(0.5f, 0.5f));
    EXPECT_EQ(GlViewport(), (Viewport{0, 0, 32, 32}));
    const GLuint picture = buffer.framebuffer.GetFramebufferId();
    ExpectColor(ReadColor(picture, 4, 16), kRed);
    // Column 28 was red in the old picture, where green began at 32. Scaled by half, it shows old
    // column 56, so green proves that the picture was shrunk and not cut off.
    ExpectColor(ReadColor(picture, 28, 16), kGreen); // the whole picture, in the smaller part

    settings.lodViewport = 1.0f;
    // Going back to 1.0 changes the scale again, but the clear makes carrying the picture over
    // pointless. A carried picture would show red at this pixel instead of blue.
    settings.clear = 1;
    settings.backColor = kBlue;
    buffer.BeginRender(settings, 1.0f);
    EXPECT_EQ(GlViewport(), (Viewport{0, 0, 64, 64}));
    ExpectColor(ReadColor(buffer.framebuffer.GetFramebufferId(), 4, 16), kBlue); // cleared, nothing carried
    RenderBuffer::Current = nullptr;
}

TEST_F(RenderBufferGl, ImportsCopyFromTheirSourceAndAreNotCleared) {
    RenderBuffer::CreateDefault(64, 64); // colour, depth and stencil
    RenderBuffer::Bind(&RenderBuffer::Default);
    // The two sources differ in colour, depth and stencil, so each read below tells which one was
    // copied.
    Fill(kGreen, 0.25f, 5);
    RenderBuffer previousBuffer;
    previousBuffer.Create("Previous", 64, 64, 0, 0x7);
    RenderBuffer::Bind(&previousBuffer);
    Fill(kBlue, 0.75f, 9);

    struct Case {
        const char* what;
        int32_t color, depth, stencil;
        glm::vec4 expectedColor;
        float expectedDepth;
        int expectedStencil;
    };
    // In the three import columns, 1 takes from Default, 2 from the current buffer and 0 imports
    // nothing. What is not imported must hold the cleared value: red, depth 1 or stencil 0. In the
    // second row, for example, the depth is Default's 0.25 while the colour is the clear's red.
    for (const Case& c : std::initializer_list<Case>{
             {"colour from Default", 1, 0, 0, kGreen, 1.0f, 0},
             {"depth from Default", 0, 1, 0, kRed, 0.25f, 0},
             {"stencil into a buffer without one", 0, 0, 1, kRed, 1.0f, 5},
             {"everything from the current buffer", 2, 2, 2, kBlue, 0.75f, 9},
         }) {
        SCOPED_TRACE(c.what);
        // The row before left no buffer current, so the source for setting 2 has to be bound
        // again.
        RenderBuffer::Bind(&previousBuffer);
        RenderBuffer buffer;
        buffer.Create("Imports", 64, 64, 0, 0x3);
        RenderBufferSettings settings;
        settings.color = c.color;
        settings.depth = c.depth;
        settings.stencil = c.stencil;
        settings.clear = 1;
        settings.backColor = kRed;
        buffer.BeginRender(settings, 1.0f);
        const GLuint picture = buffer.framebuffer.GetFramebufferId();
        ExpectColor(ReadColor(picture, 10, 10), c.expectedColor);
        // The tolerance allows for rounding in a fixed-point depth format, which cannot store 0.25
        // or 0.75 exactly.
        EXPECT_NEAR(ReadDepth(picture, 10, 10), c.expectedDepth, 1e-4f);
        if (c.stencil) {
            // The buffer was created with 0x3, without stencil, so BeginRender must add the
            // attachment before it can copy into it.
            EXPECT_NE(buffer.framebuffer.GetFlags() & 0x4, 0u) << "a stencil attachment first";
            EXPECT_EQ(ReadStencil(picture, 10, 10), c.expectedStencil);
        }
        RenderBuffer::Current = nullptr;
    }
}

TEST_F(RenderBufferGl, ADepthImportGetsTheDepthFormatOfItsSource) {
    RenderBuffer::CreateDefault(64, 64); // colour, depth and stencil
    RenderBuffer::Bind(&RenderBuffer::Default);
    Fill(kGreen, 0.25f, 5);
    RenderBuffer plain;
    plain.Create("Plain", 64, 64, 0, 0x3); // depth without stencil
    RenderBuffer::Bind(&plain);
    Fill(kBlue, 0.75f);

    struct Case {
        const char* what;
        int32_t depth;
        RenderBuffer* current;
        RenderBuffer* source;
        float expectedDepth;
    };
    // current is what is bound before BeginRender, and source is where the depth must come from.
    // In the first row they differ: a copy from the current buffer would read 0.75 instead of
    // 0.25.
    for (const Case& c : std::initializer_list<Case>{
             {"from Default, with stencil", RenderBufferSource_Default, &plain, &RenderBuffer::Default, 0.25f},
             {"from a current buffer with stencil", RenderBufferSource_Current, &RenderBuffer::Default,
              &RenderBuffer::Default, 0.25f},
             {"from a current buffer without stencil", RenderBufferSource_Current, &plain, &plain, 0.75f},
         }) {
        SCOPED_TRACE(c.what);
        RenderBuffer::Bind(c.current);
        RenderBuffer buffer;
        buffer.Create("DepthImport", 64, 64, 0, 0x3);
        RenderBufferSettings settings;
        settings.depth = c.depth;
        settings.clear = 1;
        buffer.BeginRender(settings, 1.0f);
        const GLuint picture = buffer.framebuffer.GetFramebufferId();
        EXPECT_NEAR(ReadDepth(picture, 10, 10), c.expectedDepth, 1e-4f);
        // A depth blit between different depth-stencil formats is an error on
        // strict drivers, which then copy nothing.
        EXPECT_EQ(TextureLevelParameter(buffer.framebuffer.GetDepthTexture(), GL_TEXTURE_INTERNAL_FORMAT),
                  TextureLevelParameter(c.source->framebuffer.GetDepthTexture(), GL_TEXTURE_INTERNAL_FORMAT));
        // Matching the format of a source with stencil gives this buffer a stencil too, although
        // only depth was asked for. Its content must come from the clear and not be the 5 stored
        // in Default.
        if (buffer.framebuffer.GetFlags() & 0x4) {
            EXPECT_EQ(ReadStencil(picture, 10, 10), 0) << "cleared, not imported";
        }
        RenderBuffer::Current = nullptr;
    }
}

TEST_F(RenderBufferGl, EndFrameShowsDefaultInTheLetterboxWithBlackBarsAndClampedColours) {
    RenderBuffer::SetDefaultFormat(0, 0x800); // half-float: colours above 1 are stored
    RenderBuffer::CreateDefault(64, 32);
    Letterbox box;
    // The picture takes the rows from 64 to 191 of the 256 in the window, which leaves a bar of 64
    // rows below and one above; rows 20 and 230 read below lie inside them.
    box.clientWidth = box.clientHeight = 256; // the whole window
    box.viewportX = 0;
    box.viewportY = 64;
    box.viewportWidth = 256;
    box.viewportHeight = 128;
    RenderBuffer::SetLetterbox(&box);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // White, so that bars which are not cleared to black show up.
    Fill({1, 1, 1, 1}); // what an earlier frame left

    RenderBuffer::BeginFrame(0.0f, false);
    glClearColor(2.0f, 0.5f, 0.25f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    RenderBuffer::EndFrame(0);

    // 0.5 and 0.25 become 127.5 and 63.75 of 255, rounded to 128 and 64, while 2.0 is limited to
    // 255.
    EXPECT_PIXEL_NEAR(ReadPixel(0, 128, 128), 255, 128, 64, 255) << "2.0 shown as 1.0";
    EXPECT_PIXEL_NEAR(ReadPixel(0, 128, 20), 0, 0, 0, 255) << "the bar below";
    EXPECT_PIXEL_NEAR(ReadPixel(0, 128, 230), 0, 0, 0, 255) << "the bar above";
    const shCopyColor2D& copy = GetCopyColor2D();
    glm::vec4 maxColor(0.0f);
    glGetUniformfv(copy.GetProgram(), copy.maxColorLocation, &maxColor[0]);
    EXPECT_EQ(maxColor, glm::vec4(1.0f)) << "the presented picture is clamped to 0..1";
    EXPECT_EQ(RenderBuffer::Current, &RenderBuffer::Default);

    // The letterbox is the client area: no bars. Inside the client area the
    // picture covers every pixel, cleared or not; a clear shows outside it
    // (it ignores the viewport), so the client area here is a part of the window.
    box.clientWidth = box.clientHeight = 128;
    // The box is changed in place without another SetLetterbox call, because EndFrame reads it
    // through the stored pointer.
    box.viewportY = 0;
    box.viewportWidth = box.viewportHeight = 128;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    Fill({1, 1, 1, 1});
    RenderBuffer::BeginFrame(0.0f, false);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    RenderBuffer::EndFrame(0);
    EXPECT_PIXEL_NEAR(ReadPixel(0, 2, 2), 0, 255, 0, 255) << "the picture fills the client area";
    EXPECT_PIXEL_NEAR(ReadPixel(0, 125, 125), 0, 255, 0, 255);
    // The point lies outside the 128x128 client area, where only a clear could have replaced the
    // white.
    EXPECT_PIXEL_NEAR(ReadPixel(0, 200, 200), 255, 255, 255, 255) << "no clear for bars that do not exist";
}

TEST_F(RenderBufferGl, AfterTheFirstCopyOfTheCurrentBufferLaterDrawsAreShown) {
    RenderBuffer::CreateDefault(64, 64);
    Letterbox box;
    box.clientWidth = box.viewportWidth = 64;
    box.clientHeight = box.viewportHeight = 64;
    RenderBuffer::SetLetterbox(&box);

    RenderBuffer::BeginFrame(0.0f, false);
    // What a texture named "#CopyColor#" does while "Default" is current.
    CopyFramebufferColor(RenderBuffer::Default.framebuffer, {1, 1}, {1, 1});
    // Green is drawn after the copy was taken. If EndFrame showed that copy instead of the
    // buffer's present colour, the pixel read below would be the black of the frame's clear.
    shDrawRect2D& rect = GetDrawRect2D();
    rect.BeginColor(kGreen);
    rect.DrawQuad();
    rect.End();
    RenderBuffer::EndFrame(0);
    EXPECT_PIXEL_NEAR(ReadPixel(0, 32, 32), 0, 255, 0, 255);
}

TEST_F(RenderBufferGl, APreviousBufferReadsNoneOnceItIsDestroyed) {
    RenderBuffer::CreateDefault(64, 64);
    RenderBuffer later;
    later.Create("Later", 32, 32, 0, 0x3);
    {
        RenderBuffer earlier;
        earlier.Create("Earlier", 32, 32, 0, 0x3);
        RenderBuffer::Bind(&earlier);
        // BeginRender stores the current buffer, Earlier, as the previous one and makes Later
        // current.
        later.BeginRender(RenderBufferSettings{}, 1.0f);
        EXPECT_EQ(later.previous.Get(), &earlier);
        // Makes Earlier current again, so that the end of this scope destroys it while it is
        // bound; Current must then move to Default instead of pointing to a dead object.
        RenderBuffer::Bind(&earlier); // its release rebinds "Default"
    }
    // The stored reference notices the destruction by itself: Get returns null, so code that goes
    // back to the previous buffer must be ready for none.
    EXPECT_EQ(later.previous.Get(), nullptr);
    EXPECT_EQ(RenderBuffer::Current, &RenderBuffer::Default);
}
