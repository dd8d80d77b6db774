/*
 * Checks the switch that lets a draw mark pixels in the stencil buffer without touching colour or
 * depth. Turning it on saves the current write state and blocks colour and depth writes; turning
 * it off puts the saved state back. The tests set a known state, switch marking on, perhaps draw a
 * rectangle, then read the GL state or the stencil values back. The frame functions take part as
 * well: EndFrame must end marking, and BeginFrame must clear old marks. GL state is shared between
 * tests, so the fixture resets it.
 */
#include "nimbar/render/target/StencilWrite.h"

#include "nimbar/render/builtin/BuiltinShaders.h"
#include "nimbar/render/target/Framebuffer.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/render/builtin/shDrawRect2D.h"
#include "support/GlEnvironment.h"
#include "support/GlReadBack.h"

#include <gtest/gtest.h>

#include <array>

namespace {

struct Writes {
    std::array<GLboolean, 4> color{};
    GLboolean depthTest = GL_FALSE;
    GLboolean depthWrite = GL_FALSE;
    bool operator==(const Writes&) const = default;
};

Writes CurrentWrites() {
    Writes w;
    glGetBooleanv(GL_COLOR_WRITEMASK, w.color.data());
    w.depthTest = glIsEnabled(GL_DEPTH_TEST);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &w.depthWrite);
    return w;
}

const Writes kAllOn{{GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE}, GL_TRUE, GL_TRUE};

// GL starts with the depth test disabled, and an earlier test may have changed the masks, so all
// three are set to give a known state to restore.
void TurnAllWritesOn() {
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
}

class StencilWriteGl : public testing::Test {
protected:
    // Marking ends first because that restores the saved depth test, which is then disabled.
    // Current is cleared before Default is released, so it cannot be left pointing at a released
    // buffer.
    void TearDown() override {
        SetStencilWrite(false, nullptr);
        glDisable(GL_DEPTH_TEST);
        RenderBuffer::Current = nullptr;
        RenderBuffer::Default.Release();
        ReleaseBuiltinShaders();
    }
};

} // namespace

// The second call finds the writes already off. If it saved the state again, turning marking off
// would restore all writes as off. The calls do not nest either: a single off ends both.
TEST_F(StencilWriteGl, TwoMarkingPassesInARowStillRestoreTheWritesFoundBefore) {
    TurnAllWritesOn();
    SetStencilWrite(true, nullptr); // one stencil effect
    EXPECT_EQ(CurrentWrites().color, (std::array<GLboolean, 4>{}));
    EXPECT_EQ(CurrentWrites().depthWrite, GL_FALSE);
    SetStencilWrite(true, nullptr); // the next, while the first keeps writing
    EXPECT_TRUE(IsStencilWriteOn());
    SetStencilWrite(false, nullptr);
    EXPECT_EQ(CurrentWrites(), kAllOn) << "colour and depth writes are back on";
    EXPECT_FALSE(IsStencilWriteOn());
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
}

TEST_F(StencilWriteGl, EndFrameEndsStencilWritingCompletely) {
    RenderBuffer::CreateDefault(64, 64);
    RenderBuffer::BeginFrame(0.0f, false);
    TurnAllWritesOn();
    SetStencilWrite(true, &RenderBuffer::Default.framebuffer);
    glEnable(GL_STENCIL_TEST);
    RenderBuffer::EndFrame(0); // a frame that ends while a stencil effect writes
    EXPECT_EQ(CurrentWrites(), kAllOn);
    EXPECT_FALSE(IsStencilWriteOn());
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    // A mask of 0 keeps later draws and clears from changing stencil values until marking is
    // turned on again.
    EXPECT_EQ(GlInteger(GL_STENCIL_WRITEMASK), 0);
}

TEST_F(StencilWriteGl, ANewFrameStartsWithoutTheLastFramesMarks) {
    RenderBuffer::CreateDefault(64, 64);
    RenderBuffer::BeginFrame(0.0f, false);
    SetStencilWrite(true, &RenderBuffer::Default.framebuffer);
    // GL updates the stencil buffer only while the stencil test is enabled, so without this the
    // rectangle would leave no marks.
    glEnable(GL_STENCIL_TEST);
    shDrawRect2D& rect = GetDrawRect2D();
    rect.BeginColor({1, 0, 0, 1});
    rect.DrawRect(DrawRectFlags_AnchorLeft | DrawRectFlags_AnchorTop, 0.0f, 0.0f, 1.0f, 1.0f);
    rect.End();
    RenderBuffer::EndFrame(0);
    const GLuint id = RenderBuffer::Default.framebuffer.GetFramebufferId();
    ASSERT_EQ(ReadStencil(id, 32, 32), 2);
    // glClear obeys the stencil write mask, which EndFrame left at 0. The mask has to be opened
    // for the marks to be cleared, and it must be 0 again afterwards, as checked below.
    RenderBuffer::BeginFrame(0.0f, false);
    EXPECT_EQ(ReadStencil(id, 32, 32), 0) << "no stencil pass this frame: nothing marked";
    EXPECT_EQ(GlInteger(GL_STENCIL_WRITEMASK), 0);
    RenderBuffer::EndFrame(0);
}

TEST_F(StencilWriteGl, MarksTwoWhereItDrawsAndAddsTheStencilItNeeds) {
    Framebuffer framebuffer;
    framebuffer.Create("Marked", 64, 64, 0x3); // no stencil yet
    Framebuffer::SavedBinding saved;
    framebuffer.Bind(saved, 0, {1, 1});
    SetStencilWrite(true, &framebuffer);
    ASSERT_NE(framebuffer.GetFlags() & 0x4, 0u);
    SetStencilWrite(false, nullptr);
    // Clearing obeys the write masks, so marking is turned off first. The first pass served only
    // to get the stencil attached; the clear then gives colour, depth and stencil a known start.
    framebuffer.Clear(0x7); // with every write on
    SetStencilWrite(true, &framebuffer);
    glEnable(GL_STENCIL_TEST);
    shDrawRect2D& rect = GetDrawRect2D();
    rect.BeginColor({1, 0, 0, 1});
    rect.DrawRect(DrawRectFlags_AnchorLeft | DrawRectFlags_AnchorTop, 0.0f, 0.0f, 0.5f, 1.0f); // the left half
    rect.End();
    SetStencilWrite(false, nullptr);
    const GLuint id = framebuffer.GetFramebufferId();
    EXPECT_EQ(ReadStencil(id, 10, 32), 2);
    EXPECT_EQ(ReadStencil(id, 50, 32), 0);
    EXPECT_EQ(ReadPixel(id, 10, 32)[0], 0) << "no colour written while marking";
    framebuffer.Unbind(saved);
}

// Depth-only flags lose the stencil bit 0x4 when normalized, so the stencil cannot be added.
// Blocking colour and depth writes anyway would leave later draws without effect.
TEST_F(StencilWriteGl, AFramebufferThatCannotHaveAStencilTurnsNothingOn) {
    Framebuffer shadow;
    shadow.Create("Shadow", 16, 16, 0x10000002); // depth only
    TurnAllWritesOn();
    SetStencilWrite(true, &shadow);
    EXPECT_FALSE(IsStencilWriteOn());
    EXPECT_EQ(CurrentWrites(), kAllOn);
}
