// Decay trails: older frames drawn from the history at their decay alpha.
#include "nimbar/vector/vectordisplay/VectorDecayHistory.h"

#include "nimbar/vector/vectordisplay/VectorDisplay.h"
#include "vector/vectordisplay/VectorGlFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class VectorDecayHistoryGl : public VectorGlFixture {
protected:
    // A horizontal line through the centre of pixel row `row`, drawn as a frame.
    void LineFrame(int row, bool advance = true) {
        display->params.penThickness = 0.05f;
        display->MoveTo(-0.8f, At(row), 0.0f);
        display->LineTo(0.8f, At(row), 0.0f);
        display->EndStrip();
        Frame(advance);
    }
    // Clears the target, renders, and moves the clock's decay index on unless the frame stood still.
    void Frame(bool advance = true) {
        target->Bind();
        Fill({0, 0, 0, 0});
        Render();
        if (advance) RenderState::clock.decayIndex = (RenderState::clock.decayIndex + 1) % 32;
    }
    int Red(int row) const { return Read(32, row)[0]; }
    // Rows under `row` in column 32 with any red.
    int LitRowsBelow(int row) const {
        int n = 0;
        for (int y = 0; y < row; ++y) n += Red(y) > 0 ? 1 : 0;
        return n;
    }
};

} // namespace

TEST_F(VectorDecayHistoryGl, OldFramesShowAtTheirDecayAlpha) {
    VectorDisplay& d = MakeDisplay();
    d.params.lineTexture = 0;
    d.params.decayInitial = 0.5f;
    d.params.decayFinal = 0.25f;
    d.params.decaySteps = 4; // ages 1, 2, 3 at 0.5, 0.375, 0.25
    LineFrame(10);
    LineFrame(20);
    LineFrame(30);
    const int now = Red(30);
    EXPECT_GT(now, 200);
    EXPECT_NEAR(Red(20), now * 0.5f, 3);
    EXPECT_NEAR(Red(10), now * 0.375f, 3);
    LineFrame(40);
    EXPECT_NEAR(Red(10), now * 0.25f, 3);
    LineFrame(50);
    EXPECT_EQ(Red(10), 0); // older than the steps
}

TEST_F(VectorDecayHistoryGl, DecayStepsOneDrawsOnlyThisFrame) {
    VectorDisplay& d = MakeDisplay();
    d.params.decaySteps = 1;
    LineFrame(10);
    LineFrame(20);
    EXPECT_GT(Red(20), 200);
    EXPECT_EQ(Red(10), 0);

    d.params.decaySteps = 40; // written back as 32
    LineFrame(30);
    EXPECT_EQ(d.params.decaySteps, 32.0f);
    EXPECT_GT(Red(10), 0);
}

TEST_F(VectorDecayHistoryGl, StillFramesOverwriteOneSlotSoTrailsFreeze) {
    MakeDisplay();
    LineFrame(10);
    LineFrame(20, false);
    LineFrame(30, false); // the same slot as row 20: that one is gone
    EXPECT_GT(Red(30), 200);
    EXPECT_EQ(Red(20), 0);
    EXPECT_NEAR(Red(10), Red(30) * 0.2f, 3);
}

TEST_F(VectorDecayHistoryGl, AnEmptyFrameLeavesTheTargetAlone) {
    MakeDisplay();
    LineFrame(10);
    target->Bind();
    Fill({0.2f, 0.4f, 0.6f, 1.0f});
    Render();
    ExpectColor(ReadColor(target->Framebuffer(), 32, 10), {0.2f, 0.4f, 0.6f, 1.0f});
    ExpectColor(ReadColor(target->Framebuffer(), 32, 40), {0.2f, 0.4f, 0.6f, 1.0f});
}

TEST_F(VectorDecayHistoryGl, DecayCameraKeepsOldFramesWhereTheyWereSeen) {
    for (const bool decayCamera : {false, true}) {
        SCOPED_TRACE(decayCamera);
        VectorDisplay& d = MakeDisplay();
        d.params.decayCamera = decayCamera;
        camera.camera.mvp = Mvp();
        LineFrame(10);
        // The camera moves up by 10 pixels: this frame draws one dot far away.
        camera.camera.mvp = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 10.0f / 32.0f, 0.0f)) * Mvp();
        d.AddDot(Point(-0.9f, -0.9f));
        Frame();
        EXPECT_EQ(Red(decayCamera ? 10 : 20) > 0, true);
        EXPECT_EQ(Red(decayCamera ? 20 : 10), 0);
        camera.camera.mvp = Mvp();
    }
}

// Old slots keep the quads they were widened into only while the thickness
// they were widened with holds.
TEST_F(VectorDecayHistoryGl, TrailsFollowAThicknessChange) {
    SolidTexture brush({255, 255, 255, 255});
    VectorDisplay& d = MakeDisplay();
    d.params.lineTexture = brush.name;
    LineFrame(16);
    LineFrame(48);
    const int thin = LitRowsBelow(32); // the trail of row 16
    EXPECT_GE(thin, 5);
    d.params.thicknessFactor = 2.0f;
    LineFrame(48);
    EXPECT_NEAR(LitRowsBelow(32), 2 * thin, 1);
}

TEST_F(VectorDecayHistoryGl, ResizeAndANewGenerationClearTheTrails) {
    VectorDisplay& d = MakeDisplay();
    LineFrame(10);
    d.Resize(kSize, kSize / 2);
    d.Resize(kSize, kSize);
    LineFrame(20);
    EXPECT_EQ(Red(10), 0);
    EXPECT_EQ(d.GetOwnHistory().generation, 1);
    EXPECT_EQ(d.GetOwnHistory().totals[VectorHistory_Strips], 4); // marker, two points, end marker

    LineFrame(30);
    d.NextGeneration();
    LineFrame(40);
    EXPECT_EQ(Red(30), 0);
}

TEST_F(VectorDecayHistoryGl, ADesignatedHistoryIsUsedUntilItIsDestroyed) {
    VectorDisplay& d = MakeDisplay();
    auto effectHistory = std::make_unique<VectorDecayHistory>();
    effectHistory->Clear();
    VectorDisplayParams effectParams;
    effectParams.CopyFrom(&d.params);
    effectParams.history.Set(effectHistory.get());
    d.params.CopyFrom(&effectParams);
    LineFrame(10);
    EXPECT_EQ(effectHistory->totals[VectorHistory_Strips], 4); // marker, two points, end marker
    EXPECT_EQ(d.GetOwnHistory().totals[VectorHistory_Strips], 0);

    // A released history still designated draws nothing, and the lists stay bounded.
    effectHistory->Release();
    LineFrame(20);
    EXPECT_EQ(Red(20), 0);
    EXPECT_EQ(d.drawList.strips.count, 0);

    // Destroyed: the display falls back to its own history (the sanitizer build reads no freed memory).
    effectHistory.reset();
    EXPECT_EQ(d.params.history.Get(), nullptr);
    LineFrame(30);
    EXPECT_GT(Red(30), 200);
    EXPECT_EQ(d.GetOwnHistory().totals[VectorHistory_Strips], 4); // marker, two points, end marker
}

TEST_F(VectorDecayHistoryGl, ListsStayBoundedWhileTheCameraCannotDraw) {
    VectorDisplay& d = MakeDisplay();
    camera.camera.fieldOfView = 0.0f;
    for (int i = 0; i < 100; ++i) {
        d.AddDot(Point(0, 0));
        d.MoveTo(0, 0, 0);
        d.LineTo(1, 0, 0);
        d.EndStrip();
        d.AddTriangle(Point(0, 0), Point(1, 0), Point(0, 1));
        Render();
    }
    EXPECT_EQ(d.drawList.dots.capacity, VectorDisplay::kInitialListCapacity);
    EXPECT_EQ(d.drawList.strips.capacity, VectorDisplay::kInitialListCapacity);
    EXPECT_EQ(d.drawList.triangles.count, 0);
    EXPECT_EQ(Read(32, 32)[0], 0);
    camera.camera.fieldOfView = 1.0f;
}

TEST_F(VectorDecayHistoryGl, RendersAddUpTheFrameTotals) {
    VectorDisplay& d = MakeDisplay();
    d.AddDot(Point(0, 0));
    d.AddDot(Point(0.5f, 0));
    d.MoveTo(0, 0, 0);
    d.LineTo(1, 0, 0);
    d.LineTo(1, 1, 0);
    d.EndStrip();
    d.AddTriangle(Point(0, 0), Point(1, 0), Point(0, 1));
    d.AddTexturedQuad(Point(0, 0), Point(1, 0), Point(1, 1), Point(0, 1), {});
    Render();
    d.AddDot(Point(0, 0));
    Render();
    EXPECT_EQ(RenderState::vectorTotals.dots, 3);
    EXPECT_EQ(RenderState::vectorTotals.segments, 2);
    EXPECT_EQ(RenderState::vectorTotals.triangles, 3);
}
