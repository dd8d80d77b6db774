// Lines inside the view are drawn before those that need clipping only where
// the order cannot show: the picture is the same as in the order given.
#include "nimbar/vector/vectordisplay/VectorDisplay.h"

#include "vector/vectordisplay/VectorGlFixture.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

class VectorDrawOrderGl : public VectorGlFixture {
protected:
    void Line(glm::vec2 a, glm::vec2 b, glm::vec4 color) {
        display->params.penColor = color;
        display->MoveTo(a.x, a.y, 0.0f);
        display->LineTo(b.x, b.y, 0.0f);
        display->EndStrip();
    }
    // A red line that crosses the left border, then a green one inside the
    // view over it: they cross at the centre pixel.
    void CrossingPair() {
        Line({-1.5f, At(32)}, {0.5f, At(32)}, {1, 0, 0, 1});
        Line({At(32), -0.5f}, {At(32), 0.5f}, {0, 1, 0, 1});
    }
    void Frame() {
        target->Bind();
        Fill({0, 0, 0, 0});
        Render();
        RenderState::clock.decayIndex = (RenderState::clock.decayIndex + 1) % 32;
    }
    VectorDisplay& SolidDisplay() {
        VectorDisplay& d = MakeDisplay();
        d.params.lineTexture = brush.name;
        d.params.penThickness = 0.05f;
        return d;
    }
    SolidTexture brush{kWhiteBrush};
};

} // namespace

TEST_F(VectorDrawOrderGl, TheLaterLineCoversTheEarlierUnderAnOrderDependentBlend) {
    for (const int op : {ColorOp_Copy, ColorOp_AlphaCopy}) {
        SCOPED_TRACE(op);
        VectorDisplay& d = SolidDisplay();
        d.params.lineColorOp = op;
        CrossingPair();
        Frame();
        const auto centre = Read(32, 32);
        EXPECT_EQ(centre[0], 0);
        EXPECT_GT(centre[1], 250);
    }
}

TEST_F(VectorDrawOrderGl, LinesInsideAndAcrossTheBorderAllAddUp) {
    SolidDisplay(); // Alpha*Add: any order gives these pixels
    CrossingPair();
    Line({0.6f, -0.9f}, {0.6f, 1.4f}, {0, 0, 1, 1}); // across the top border
    Line({-0.6f, -0.5f}, {-0.6f, 0.5f}, {0, 0, 1, 1});
    Frame();
    const auto centre = Read(32, 32);
    EXPECT_GT(centre[0], 250);
    EXPECT_GT(centre[1], 250);
    EXPECT_GT(Read(Pixel(-0.9f), 32)[0], 250); // the red line up to the border
    EXPECT_GT(Read(32, Pixel(0.4f))[1], 250);
    EXPECT_GT(Read(Pixel(0.6f), Pixel(0.95f))[2], 250);
    EXPECT_GT(Read(Pixel(-0.6f), 32)[2], 250);
}

// A trail laid down under an additive blend is drawn again in its own order
// once the blend is one where order shows.
TEST_F(VectorDrawOrderGl, ATrailKeepsItsOrderWhenTheBlendChanges) {
    VectorDisplay& d = SolidDisplay();
    d.params.decaySteps = 2;
    d.params.decayInitial = 0.5f;
    CrossingPair();
    Frame();
    d.params.lineColorOp = ColorOp_AlphaCopy;
    Line({-0.5f, 0.9f}, {0.5f, 0.9f}, {1, 1, 1, 1}); // this frame's own line, away from the trail
    Frame();
    // Half green over half red over black: green 128, red 64.
    const auto centre = Read(32, 32);
    EXPECT_NEAR(centre[1], 128, 3);
    EXPECT_NEAR(centre[0], 64, 3);
}
