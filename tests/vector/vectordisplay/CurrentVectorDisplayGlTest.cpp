#include "nimbar/vector/vectordisplay/CurrentVectorDisplay.h"

#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/vector/factory/DisplayFactory.h"
#include "render/buffer/CountingDisplay.h"
#include "support/GlEnvironment.h"
#include "support/GlReadBack.h"

#include <gtest/gtest.h>

namespace {

// Real display classes on a 64 x 64 buffer with a vector display, current
// while the test appends.
class CurrentVectorDisplayGl : public testing::Test {
protected:
    void SetUp() override {
        RenderState::clock = {};
        RenderState::vectorTotals = {};
        InstallDisplayClasses();
        RenderBuffer::SetDefaultFormat(0, 0x400);
        RenderBuffer::CreateDefault(64, 64);
        buffer.Create("Lines", 64, 64, 1u << RenderBuffer::kDisplayRequestShift, 0x407);
    }
    void TearDown() override {
        RenderBuffer::Current = nullptr;
        buffer.Release();
        RenderBuffer::Default.Release();
        RenderBuffer::SetDisplayClasses({});
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
    }
    RenderBuffer buffer;
};

} // namespace

TEST_F(CurrentVectorDisplayGl, LinesAppendedToABufferShowAtItsNextBind) {
    EXPECT_EQ(GetCurrentVectorDisplay(), nullptr); // no buffer current
    RenderBuffer::Bind(&buffer);
    Fill({0, 0, 0, 1});
    VectorDisplay* display = GetCurrentVectorDisplay();
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->GetName(), "Lines.Vector");
    EXPECT_TRUE(display->IsCreated());
    // The camera sees the plane z = 0 from z = 100; a thick line across the picture.
    display->params.penThickness = 20.0f; // clamped to the largest on-screen thickness
    display->MoveTo(-20, 0, 0);
    display->LineTo(20, 0, 0);
    display->EndStrip();
    EXPECT_EQ(ReadPixel(buffer.framebuffer.GetFramebufferId(), 32, 32)[0], 0); // nothing drawn yet
    RenderBuffer::Bind(nullptr);
    EXPECT_GT(ReadPixel(buffer.framebuffer.GetFramebufferId(), 32, 32)[0], 200);
    EXPECT_EQ(display->drawList.strips.count, 0);
    EXPECT_EQ(RenderState::vectorTotals.segments, 1);
    RenderBuffer::BeginFrame(0.0f, true); // a new frame counts afresh
    EXPECT_EQ(RenderState::vectorTotals.segments, 0);
}

TEST_F(CurrentVectorDisplayGl, AnotherDisplayClassInSlotZeroIsNoVectorDisplay) {
    CountingDisplay::Install();
    buffer.Create("Counting", 32, 32, 1u << RenderBuffer::kDisplayRequestShift, 0x401);
    RenderBuffer::Bind(&buffer);
    EXPECT_EQ(GetCurrentVectorDisplay(), nullptr);
    RenderBuffer::Bind(nullptr);
}
