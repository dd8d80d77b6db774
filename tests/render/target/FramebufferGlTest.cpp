/*
 * Checks Framebuffer against GL itself: how flag words turn into textures, how the one or two sets
 * of attachments are bound, swapped, resized, cleared and copied, and how they are destroyed. A
 * test creates a framebuffer from a size and flags, binds it with a SavedBinding that Unbind later
 * uses to restore the caller's binding and viewport, paints it, and reads pixels or GL state back.
 * The screen size, the log and the frame pool are global, so tests that depend on them set or
 * clear them first.
 */
#include "nimbar/render/target/Framebuffer.h"

#include "nimbar/core/Log.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/render/builtin/shCopyColor2D.h"
#include "support/GlEnvironment.h"
#include "support/GlReadBack.h"
#include "support/TestColors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>

namespace {

// Opens (or closes) every write mask a clear obeys.
void SetWriteMasks(GLboolean open) {
    glColorMask(open, open, open, open);
    glDepthMask(open);
    // The stencil mask is a bit mask, not a switch: 0xFF opens the 8 bits of a DEPTH24_STENCIL8
    // attachment.
    glStencilMask(open ? 0xFF : 0);
}

// The screen is the "Default" render buffer's size.
class ScreenOfSize {
public:
    // Screen-relative framebuffers measure themselves against this size, so an instance must exist
    // before they are created and outlive their use.
    ScreenOfSize(int width, int height) { Resize(width, height); }
    ~ScreenOfSize() { RenderBuffer::Default.Release(); }
    void Resize(int width, int height) { RenderBuffer::Default.Create("Default", width, height, 0, 0); }
};

} // namespace

TEST(FramebufferGl, ColourFormatsFollowTheFlags) {
    struct Case {
        uint32_t flags;
        GLint internalFormat, filter, wrap;
        int bitsPerPixel;
        float keeps; // a cleared 2.0 reads back as this
    };
    // The word 0x1000 gives a colour texture even without bit 0x1, and so does 0x6400, which
    // counts 24 bits per pixel although its texture is stored as RGBA8.
    for (const Case& c : std::initializer_list<Case>{{0x1, GL_RGBA8, GL_LINEAR, GL_CLAMP_TO_EDGE, 32, 1.0f},
                                                     {0x1000, GL_RGBA32F, GL_LINEAR, GL_CLAMP_TO_EDGE, 128, 2.0f},
                                                     {0x801, GL_RGBA16F, GL_LINEAR, GL_CLAMP_TO_EDGE, 64, 2.0f},
                                                     {0x6400, GL_RGBA8, GL_LINEAR, GL_CLAMP_TO_EDGE, 24, 1.0f},
                                                     {0x301, GL_RGBA8, GL_NEAREST, GL_REPEAT, 32, 1.0f}}) {
        SCOPED_TRACE(testing::Message() << std::hex << c.flags);
        Framebuffer fb;
        fb.Create("Formats", 8, 4, c.flags);
        ASSERT_TRUE(fb.IsComplete());
        const GLuint color = fb.GetColorTexture();
        EXPECT_EQ(TextureLevelParameter(color, GL_TEXTURE_INTERNAL_FORMAT), c.internalFormat);
        EXPECT_EQ(TextureLevelParameter(color, GL_TEXTURE_WIDTH), 8);
        EXPECT_EQ(TextureParameter(color, GL_TEXTURE_MIN_FILTER), c.filter);
        EXPECT_EQ(TextureParameter(color, GL_TEXTURE_WRAP_T), c.wrap);
        EXPECT_EQ(fb.GetTargets()->bitsPerPixel, c.bitsPerPixel);
        EXPECT_EQ(fb.GetDepthTexture(), 0u) << "no depth asked for";

        Framebuffer::SavedBinding saved;
        fb.Bind(saved, 0, {1.0f, 1.0f});
        // A red of 2.0 tells the formats apart: RGBA8 clamps it to 1.0, while the 16 and 32 bit
        // float formats keep it.
        fb.SetClearColor({2.0f, 0.5f, 0.0f, 1.0f});
        fb.Clear(1);
        EXPECT_NEAR(ReadColor(fb.GetFramebufferId()).r, c.keeps, 0.01f);
        fb.Unbind(saved);
    }
}

TEST(FramebufferGl, DepthStencilAndDepthOnlyAttachmentsHoldTheirValues) {
    Framebuffer depth, stencil, shadow;
    depth.Create("Depth", 4, 4, 0x3);
    stencil.Create("Stencil", 4, 4, 0x7);
    // Asks for colour, depth and stencil together with the shadow bit. Create reduces this to
    // 0x10000002, as checked below.
    shadow.Create("Shadow", 4, 4, 0x10000007);
    for (Framebuffer* fb : {&depth, &stencil, &shadow}) {
        SCOPED_TRACE(fb->GetName());
        EXPECT_TRUE(fb->IsComplete());
        EXPECT_EQ(glCheckNamedFramebufferStatus(fb->GetFramebufferId(), GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        glBindFramebuffer(GL_FRAMEBUFFER, fb->GetFramebufferId());
        glViewport(0, 0, 4, 4);
        // One fill writes colour, depth 0.25 and stencil 5, and the depth is read back with a
        // tolerance because a 24-bit buffer rounds it.
        Fill(kRed, 0.25f, 5);
        EXPECT_NEAR(ReadDepth(fb->GetFramebufferId()), 0.25f, 1e-3f);
    }
    EXPECT_EQ(TextureLevelParameter(depth.GetDepthTexture(), GL_TEXTURE_INTERNAL_FORMAT), GL_DEPTH_COMPONENT24);
    EXPECT_EQ(TextureParameter(depth.GetDepthTexture(), GL_TEXTURE_MIN_FILTER), GL_NEAREST);

    EXPECT_EQ(stencil.GetDepthTexture(), stencil.GetTargets()->depthStencil[0]) << "depth names the depth-stencil texture";
    EXPECT_EQ(TextureLevelParameter(stencil.GetDepthTexture(), GL_TEXTURE_INTERNAL_FORMAT), GL_DEPTH24_STENCIL8);
    EXPECT_EQ(ReadStencil(stencil.GetFramebufferId()), 5);

    EXPECT_EQ(shadow.GetFlags(), 0x10000002u) << "only depth stays";
    EXPECT_EQ(shadow.GetColorTexture(), 0u);
    EXPECT_EQ(shadow.GetTargets()->depthStencil[0], 0u);
    EXPECT_EQ(TextureParameter(shadow.GetDepthTexture(), GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    // The draw buffer is state of the bound framebuffer, so it must be bound before the query.
    // With no colour attachment it has to be GL_NONE.
    glBindFramebuffer(GL_FRAMEBUFFER, shadow.GetFramebufferId());
    EXPECT_EQ(GlInteger(GL_DRAW_BUFFER0), GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

TEST(FramebufferGl, DoubleBufferedSetsSwap) {
    Framebuffer fb;
    fb.Create("Ping", 4, 4, 0x20000001);
    ASSERT_TRUE(fb.IsComplete());
    const GLuint first = fb.GetFramebufferId();
    EXPECT_NE(first, fb.GetOtherFramebufferId());

    Framebuffer::SavedBinding saved;
    fb.Bind(saved, 0, {1.0f, 1.0f});
    EXPECT_EQ(GlInteger(GL_DRAW_FRAMEBUFFER_BINDING), GLint(first));
    Fill(kRed);
    fb.Unbind(saved);

    // Swapping exchanges the roles of the sets without touching their pixels: red stays in the
    // first set, now the other one, and green goes into the second.
    fb.Swap();
    EXPECT_EQ(fb.GetOtherFramebufferId(), first);
    fb.Bind(saved, 0, {1.0f, 1.0f});
    Fill(kGreen);
    fb.Unbind(saved);
    fb.Bind(saved, 1, {1.0f, 1.0f}); // offset 1: the other set
    EXPECT_EQ(GlInteger(GL_DRAW_FRAMEBUFFER_BINDING), GLint(first));
    fb.Unbind(saved);

    ExpectColor(ReadColor(fb.GetFramebufferId()), kGreen);
    ExpectColor(ReadColor(fb.GetOtherFramebufferId()), kRed);
}

TEST(FramebufferGl, SwappingASingleBufferedFramebufferWarnsOnce) {
    Framebuffer fb;
    fb.Create("Single", 4, 4, 0x1);
    Log::Get().Clear();
    // A framebuffer created with one set gets its second here, which is what the warning reports.
    // The next Swap finds both sets and stays quiet.
    fb.Swap();
    fb.Swap();
    const std::string text = Log::Get().GetText();
    const std::string warning = "[WARNING] Single : dynamic creation of swap buffers. Consider flag it at creation.";
    ASSERT_NE(text.find(warning), std::string::npos);
    // The search starts one character past the first hit, so finding nothing means the warning was
    // logged once.
    EXPECT_EQ(text.find(warning, text.find(warning) + 1), std::string::npos);
    // Two swaps take the index from 0 to 1 and back to 0.
    EXPECT_EQ(fb.GetSwapIndex(), 0);
    EXPECT_TRUE(fb.IsComplete()) << "both sets exist now";
    EXPECT_NE(fb.GetTargets()->color[1], 0u);
}

TEST(FramebufferGl, ScreenRelativeFramebuffersResizeOnTheirNextUse) {
    ScreenOfSize screen(192, 108);
    Framebuffer byHeight, byAspect, fixed;
    // With this flag the width follows the screen and the height stays: 96 of 192 is half, so a
    // 128 wide screen gives 64, still 54 high.
    byHeight.Create("ByHeight", 96, 54, 0x2000001);
    byAspect.Create("ByAspect", 100, 100, 0x4000000 | 0x8000000 | 0x1);
    fixed.Create("Fixed", 96, 54, 0x1);
    EXPECT_EQ(byAspect.GetWidth(), 100) << "the size given to Create is used unchanged";

    screen.Resize(128, 72);
    EXPECT_EQ(byHeight.GetWidth(), 96) << "nothing happens before the next use";

    // Bind re-sizes before it sets the viewport.
    Framebuffer::SavedBinding saved;
    byHeight.Bind(saved, 0, {0.5f, 1.0f});
    EXPECT_EQ(byHeight.GetWidth(), 64);
    std::array<GLint, 4> viewport = GlViewport();
    // The viewport is the new size times the scale given to Bind: 64 * 0.5 = 32 and 54 * 1.0 = 54.
    // The old width would have given 48.
    EXPECT_EQ(viewport[2], 32);
    EXPECT_EQ(viewport[3], 54);
    byHeight.Unbind(saved);
    EXPECT_EQ(TextureLevelParameter(byHeight.GetColorTexture(), GL_TEXTURE_WIDTH), 64);

    EXPECT_NE(byAspect.GetColorTexture(), 0u); // any use re-sizes
    // The height follows the screen's, 100 * 72 / 108 = 66.7, cut to 66. The width then comes from
    // that cut height and the screen's aspect, 66 * 128 / 72 = 117.3, cut to 117, so the square
    // shape given to Create is lost.
    EXPECT_EQ(byAspect.GetHeight(), 66);
    EXPECT_EQ(byAspect.GetWidth(), 117);
    EXPECT_EQ(TextureLevelParameter(byAspect.GetColorTexture(), GL_TEXTURE_HEIGHT), 66);

    EXPECT_NE(fixed.GetColorTexture(), 0u);
    EXPECT_EQ(fixed.GetWidth(), 96);
}

TEST(FramebufferGl, BuildingTheOtherSetKeepsTheCurrentSetBound) {
    // A framebuffer bound for drawing (as the current render buffer's is)
    // that gets its second set: later draws must still reach the current set.
    Framebuffer fb;
    fb.Create("Current", 4, 4, 0x1);
    Framebuffer::SavedBinding saved;
    fb.Bind(saved, 0, {1.0f, 1.0f});
    const GLuint current = fb.GetFramebufferId();
    // Adds the second set while the first is bound for drawing. Building it must not leave the new
    // set, or the window, bound in its place.
    fb.EnableSwap();
    EXPECT_EQ(GlInteger(GL_DRAW_FRAMEBUFFER_BINDING), GLint(current));

    // Re-created while bound: its new current set is bound, not the window.
    fb.Create("Current", 8, 8, 0x20000001);
    EXPECT_EQ(GlInteger(GL_DRAW_FRAMEBUFFER_BINDING), GLint(fb.GetFramebufferId()));
    fb.Unbind(saved);

    // Built while another framebuffer is bound: that one stays bound.
    TestTarget other(4, 4);
    Framebuffer fresh;
    fresh.Create("Fresh", 4, 4, 0x20000001);
    // Attachments are rebuilt a second time here, so the check below covers both Create and
    // AddStencil.
    fresh.AddStencil();
    EXPECT_EQ(GlInteger(GL_DRAW_FRAMEBUFFER_BINDING), GLint(other.Framebuffer()));
}

TEST(FramebufferGl, ASingleSetAfterASwapIsBoundAsSetZero) {
    Framebuffer fb;
    fb.Create("Carry", 4, 4, 0x20000001);
    // Leaves the index at 1, which the single-set Create has to reset. Set 1 would then have no
    // framebuffer, and binding name 0 means drawing to the window.
    fb.Swap();
    ASSERT_EQ(fb.GetSwapIndex(), 1);
    fb.Create("Carry", 6, 6, 0x1); // one set only
    EXPECT_EQ(fb.GetSwapIndex(), 0);
    Framebuffer::SavedBinding saved;
    fb.Bind(saved, 0, {1.0f, 1.0f});
    EXPECT_NE(GlInteger(GL_DRAW_FRAMEBUFFER_BINDING), 0) << "not the window";
    EXPECT_EQ(GlInteger(GL_DRAW_FRAMEBUFFER_BINDING), GLint(fb.GetTargets()->framebuffer[0]));
    fb.Unbind(saved);
}

TEST(FramebufferGl, AddStencilGivesEverySetADepthStencilAttachment) {
    Framebuffer fb;
    fb.Create("Stencilled", 4, 4, 0x20000003);
    fb.AddStencil();
    EXPECT_EQ(fb.GetFlags() & 0x4, 0x4u);
    ASSERT_TRUE(fb.IsComplete());
    for (int set = 0; set < 2; ++set) {
        SCOPED_TRACE(set);
        const FramebufferTargets& t = *fb.GetTargets();
        // Depth and stencil share one texture after AddStencil, so the depth name must follow it
        // or it would still point at the plain depth texture.
        EXPECT_EQ(t.depth[set], t.depthStencil[set]);
        EXPECT_EQ(TextureLevelParameter(t.depthStencil[set], GL_TEXTURE_INTERNAL_FORMAT), GL_DEPTH24_STENCIL8);
        glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer[set]);
        glViewport(0, 0, 4, 4);
        // The stencil value differs by set, 3 and then 4, so a value read from the first set
        // cannot pass for the second's.
        Fill(kRed, 0.5f, 3 + set);
        EXPECT_EQ(ReadStencil(t.framebuffer[set]), 3 + set);
        EXPECT_NEAR(ReadDepth(t.framebuffer[set]), 0.5f, 1e-3f);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    Framebuffer shadow;
    shadow.Create("Shadow", 4, 4, 0x10000002);
    shadow.AddStencil();
    EXPECT_EQ(shadow.GetFlags(), 0x10000002u) << "a shadow map keeps its plain depth";
    EXPECT_TRUE(shadow.IsComplete());
}

TEST(FramebufferGl, ClearTouchesOnlyTheAttachmentsItsMaskAndFlagsSelect) {
    Framebuffer fb;
    fb.Create("Clear", 4, 4, 0x7);
    fb.SetClearColor(kBlue);
    Framebuffer::SavedBinding saved;
    fb.Bind(saved, 0, {1.0f, 1.0f});
    const GLuint id = fb.GetFramebufferId();
    struct Case {
        uint32_t mask;
        glm::vec4 color;
        float depth;
        int stencil;
    };
    // Closed write masks (stencil writing ends with a stencil mask of 0, an
    // effect may leave depth or colour writes off) are opened for the clear
    // and closed again after it.
    for (const GLboolean open : {GL_TRUE, GL_FALSE}) {
        // Mask bit 1 selects colour, 2 depth and 4 stencil. Each row lists what must remain after
        // the clear: mask 2 resets depth to 1.0 and leaves the red and the stencil 5 of the fill,
        // and mask 0 changes nothing.
        for (const Case& c : std::initializer_list<Case>{{0, kRed, 0.25f, 5},
                                                         {1, kBlue, 0.25f, 5},
                                                         {2, kRed, 1.0f, 5},
                                                         {4, kRed, 0.25f, 0},
                                                         {7, kBlue, 1.0f, 0}}) {
            SCOPED_TRACE(testing::Message() << "mask " << c.mask << (open ? "" : ", write masks closed"));
            glBindFramebuffer(GL_FRAMEBUFFER, id);
            // Must run before the masks are closed, since closed masks would keep the fill from
            // writing the values the clear is compared with.
            Fill(kRed, 0.25f, 5);
            SetWriteMasks(open);
            fb.Clear(c.mask);
            // Depth starts as the opposite of the expected value, so a query that wrote nothing
            // would fail the check.
            GLboolean color[4] = {}, depth = !open;
            glGetBooleanv(GL_COLOR_WRITEMASK, color);
            glGetBooleanv(GL_DEPTH_WRITEMASK, &depth);
            EXPECT_EQ(color[0], open);
            EXPECT_EQ(depth, open);
            EXPECT_EQ(GlInteger(GL_STENCIL_WRITEMASK), open ? 0xFF : 0);
            // Reopened so that the next case's fill can write again.
            SetWriteMasks(GL_TRUE);
            ExpectColor(ReadColor(id), c.color);
            EXPECT_NEAR(ReadDepth(id), c.depth, 1e-3f);
            EXPECT_EQ(ReadStencil(id), c.stencil);
        }
    }
    fb.Unbind(saved);

    Framebuffer colourOnly;
    colourOnly.Create("ColourOnly", 4, 4, 0x1);
    colourOnly.SetClearColor(kGreen);
    colourOnly.Bind(saved, 0, {1.0f, 1.0f});
    // Mask 7 asks for three attachments where the flags allow colour alone, so the clear is cut
    // down to what exists.
    colourOnly.Clear(7);
    ExpectColor(ReadColor(colourOnly.GetFramebufferId()), kGreen);
    colourOnly.Unbind(saved);
}

namespace {

// Red everywhere, green over the pixels [0, w) x [0, h) (GL: from the bottom left).
void PaintCorner(int w, int h) {
    // The fill covers the current viewport, so callers set that first. The scissor box then
    // confines the second fill to the corner, and it is switched off again because it would also
    // clip later clears and draws.
    Fill(kRed);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, w, h);
    Fill(kGreen);
    glDisable(GL_SCISSOR_TEST);
}

} // namespace

TEST(FramebufferGl, CopyColorCopiesTheCurrentSetIntoTheOtherQuietly) {
    TestTarget other(16, 16);
    glViewport(1, 2, 3, 4);
    glEnable(GL_DEPTH_TEST);
    Framebuffer fb;
    // One set only, so the copy has to create the second set itself before it has somewhere to
    // write.
    fb.Create("Copied", 8, 8, 0x1);
    glBindFramebuffer(GL_FRAMEBUFFER, fb.GetFramebufferId());
    glViewport(0, 0, 8, 8);
    PaintCorner(4, 8); // left half green
    other.Bind();
    // Set again because painting needed the framebuffer's own viewport. These odd numbers are what
    // the copy must give back.
    glViewport(1, 2, 3, 4);

    Log::Get().Clear();
    const GLuint copy = CopyFramebufferColor(fb, {1.0f, 1.0f}, {1.0f, 1.0f});
    EXPECT_EQ(Log::Get().GetText().find("WARNING"), std::string::npos) << "promoted without the swap warning";
    EXPECT_EQ(copy, fb.GetOtherColorTexture());
    // The copy does not swap: the picture still being drawn stays in the current set, and the
    // returned texture belongs to the other.
    EXPECT_EQ(fb.GetSwapIndex(), 0);
    // One pixel from each half shows that the picture arrived the right way round from left to
    // right.
    ExpectColor(ReadColor(fb.GetOtherFramebufferId(), 1, 4), kGreen);
    ExpectColor(ReadColor(fb.GetOtherFramebufferId(), 6, 4), kRed);
    {
        SCOPED_TRACE("the source is untouched");
        ExpectColor(ReadColor(fb.GetFramebufferId(), 6, 4), kRed);
    }

    EXPECT_EQ(GlInteger(GL_DRAW_FRAMEBUFFER_BINDING), GLint(other.Framebuffer()));
    std::array<GLint, 4> viewport = GlViewport();
    EXPECT_EQ(viewport[0], 1);
    EXPECT_EQ(viewport[3], 4);
    // Depth testing, switched on at the top of the test, is expected off here and not given back
    // as the viewport and binding are.
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
}

TEST(FramebufferGl, CopyColorResamplesBetweenViewportScales) {
    Framebuffer fb;
    fb.Create("Rescaled", 8, 8, 0x20000001);
    glBindFramebuffer(GL_FRAMEBUFFER, fb.GetFramebufferId());
    glViewport(0, 0, 8, 8);
    PaintCorner(4, 4); // the picture drawn at scale 0.5: the bottom left quarter

    // Up: the quarter fills the whole other set.
    CopyFramebufferColor(fb, {0.5f, 0.5f}, {1.0f, 1.0f});
    // Pixel (6, 6) is red in the source, so green there proves that the quarter was stretched.
    for (int xy : {1, 6}) ExpectColor(ReadColor(fb.GetOtherFramebufferId(), xy, xy), kGreen);

    // Down: the whole picture into the other set's bottom left quarter.
    glBindFramebuffer(GL_FRAMEBUFFER, fb.GetOtherFramebufferId());
    // Blue appears nowhere in the source, so it marks the pixels the next copy leaves alone.
    Fill(kBlue);
    CopyFramebufferColor(fb, {1.0f, 1.0f}, {0.5f, 0.5f});
    // The 8x8 picture shrinks into 4x4 pixels, which makes its 4x4 green corner 2x2: (0, 0) is
    // green and (3, 3) is already red.
    ExpectColor(ReadColor(fb.GetOtherFramebufferId(), 0, 0), kGreen);
    ExpectColor(ReadColor(fb.GetOtherFramebufferId(), 3, 3), kRed);
    {
        SCOPED_TRACE("outside the target scale");
        ExpectColor(ReadColor(fb.GetOtherFramebufferId(), 6, 6), kBlue);
    }
}

TEST(FramebufferGl, DrawsAfterCopyColorOnTheBoundFramebufferReachItsCurrentSet) {
    // The current render buffer's framebuffer is bound while an effect asks
    // for a copy of it: what is drawn afterwards belongs in the current set.
    Framebuffer fb;
    fb.Create("Current", 8, 8, 0x1);
    Framebuffer::SavedBinding saved;
    fb.Bind(saved, 0, {1.0f, 1.0f});
    Fill(kRed);
    // The framebuffer has one set, so this call both builds the second and draws into it while the
    // first is bound. The binding must be back on the first before the next fill.
    CopyFramebufferColor(fb, {1.0f, 1.0f}, {1.0f, 1.0f});
    Fill(kGreen); // a later draw
    ExpectColor(ReadColor(fb.GetFramebufferId()), kGreen);
    {
        SCOPED_TRACE("the copy keeps the picture before it");
        ExpectColor(ReadColor(fb.GetOtherFramebufferId()), kRed);
    }
    fb.Unbind(saved);
}

TEST(FramebufferGl, UnbindRestoresViewportAndBinding) {
    TestTarget other(16, 16);
    glViewport(2, 3, 5, 7);
    Framebuffer fb;
    fb.Create("Scoped", 40, 20, 0x1);
    Framebuffer::SavedBinding& saved = fb.GetSavedBinding();
    fb.Bind(saved, 0, {0.25f, 0.5f});
    std::array<GLint, 4> viewport = GlViewport();
    // 40 * 0.25 and 20 * 0.5 both give 10.
    EXPECT_EQ(viewport[2], 10);
    EXPECT_EQ(viewport[3], 10);
    fb.Unbind(saved);
    viewport = GlViewport();
    EXPECT_EQ(viewport[0], 2);
    EXPECT_EQ(viewport[3], 7);
    EXPECT_EQ(GlInteger(GL_DRAW_FRAMEBUFFER_BINDING), GLint(other.Framebuffer()));
    // Unbind also resets the record, so it no longer names the framebuffer it restored.
    EXPECT_EQ(saved.framebuffer, 0);
}

TEST(FramebufferGl, CreatesOnceAndDestroysToIncomplete) {
    Log::Get().Clear();
    Framebuffer never;
    EXPECT_FALSE(never.IsComplete());
    EXPECT_EQ(never.GetColorTexture(), 0u) << "nothing to allocate before Create";
    // A zero side makes Create do nothing, without a log line, as the last search for the name
    // confirms.
    never.Create("Zero", 0, 16, 0x1);
    EXPECT_FALSE(never.IsCreated());

    Framebuffer fb;
    fb.Create("Twice", 8, 8, 0x1000);
    fb.Create("Twice", 8, 8, 0x1001); // the same once normalised
    fb.Destroy();
    EXPECT_FALSE(fb.IsComplete());
    EXPECT_EQ(fb.GetName(), "");
    // A second Destroy finds nothing left to free and must not log again.
    fb.Destroy();
    const std::string text = Log::Get().GetText();
    // The first and the last match are the same position when the line was not repeated, so the
    // second Create must have kept the existing textures.
    EXPECT_EQ(text.find("[Framebuffer] create Twice 8x8\n"), text.rfind("[Framebuffer] create Twice 8x8\n"));
    EXPECT_NE(text.find("[Framebuffer] destroy Twice 8x8\n"), std::string::npos);
    EXPECT_EQ(text.find("Zero"), std::string::npos);
    EXPECT_EQ(text.find("destroy"), text.rfind("destroy"));
}

TEST(FramebufferGl, SizesAboveGlsLimitAreRefusedWithALogLine) {
    const int limit = GetMaxFramebufferSide();
    // The smallest of the two GL limits and 65535 applies, so the expected number depends on the
    // driver.
    EXPECT_EQ(limit, std::min({GlInteger(GL_MAX_TEXTURE_SIZE), GlInteger(GL_MAX_RENDERBUFFER_SIZE), 65535}));
    Log::Get().Clear();
    struct Case {
        int width, height;
        bool created;
    };
    // The other side is 1, which reaches the limit in each direction without allocating a huge
    // texture.
    for (const Case& c : {Case{limit, 1, true}, Case{1, limit, true}, Case{limit + 1, 1, false},
                          Case{1, limit + 1, false}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        Framebuffer fb;
        fb.Create("Huge", c.width, c.height, 0x1);
        EXPECT_EQ(fb.IsCreated(), c.created);
        RenderBuffer buffer;
        // A render buffer creates its framebuffer through the same limit, so it must end up
        // without one in the same cases.
        buffer.Create("HugeBuffer", c.width, c.height, 0, 0x1);
        EXPECT_EQ(buffer.framebuffer.IsCreated(), c.created);
        const std::string refusal = "[Framebuffer] create Huge " + std::to_string(c.width) + "x" +
                                    std::to_string(c.height) + " refused: larger than " + std::to_string(limit) +
                                    ", the largest side GL allows\n";
        EXPECT_EQ(Log::Get().GetText().find(refusal) != std::string::npos, !c.created) << Log::Get().GetText();
        EXPECT_NE(Log::Get().GetText().find("create HugeBuffer " + std::to_string(c.width)), std::string::npos)
            << "the render buffer says so too";
        // Without this, a line logged by one case could satisfy the search of the next.
        Log::Get().Clear();
    }
}

TEST(FramebufferGl, ThePoolIsDetachedAndReleased) {
    Framebuffer owner;
    auto entry = std::make_unique<FramebufferTargets>();
    entry->owner = &owner;
    entry->flags = 0x20000001;
    for (int i = 0; i < 2; ++i) {
        // The glCreate calls make real objects at once. A name from glGen is no object until it is
        // first bound, and glIsFramebuffer would be false for it even before the release.
        glCreateFramebuffers(1, &entry->framebuffer[i]);
        glCreateTextures(GL_TEXTURE_2D, 1, &entry->color[i]);
    }
    // The names are copied out because the entry moves into the pool next and is destroyed with
    // it. One comes from each set, so releasing a single set would be noticed.
    const GLuint framebuffer = entry->framebuffer[1], texture = entry->color[0];
    Framebuffer::FramePool.push_back(std::move(entry));

    Framebuffer::ResetFramePool();
    // Resetting detaches the owner but keeps the entry and its GL objects for reuse; freeing them
    // is left to ReleaseFramePool. Index 0 is this entry only if the pool was empty before the
    // test.
    EXPECT_EQ(Framebuffer::FramePool[0]->owner, nullptr);
    Framebuffer::ReleaseFramePool();
    EXPECT_TRUE(Framebuffer::FramePool.empty());
    EXPECT_FALSE(glIsFramebuffer(framebuffer));
    EXPECT_FALSE(glIsTexture(texture));
}
