// Vector text drawn on the vector display: read back from a 128 x 128 target
// under an orthographic camera (the picture spans -1..1), without glow.
#include "nimbar/vector/shapes/SceneNode.h"
#include "nimbar/vector/shapes/VectorFont.h"
#include "nimbar/vector/shapes/VectorTextStyle.h"
#include "support/TestColors.h"

#include "vector/vectordisplay/VectorGlFixture.h"

#include <gtest/gtest.h>

namespace {

constexpr int kTextTargetSide = 128;

class VectorTextGl : public VectorGlFixture {
protected:
    void SetUp() override {
        VectorGlFixture::SetUp();
        Resize(kTextTargetSide);
    }

    // Draws the tree on a new display of the target's size and renders it.
    void DrawAndRender(SceneNode& root) {
        VectorDisplay& d = MakeDisplay(kTextTargetSide, kTextTargetSide);
        d.params.lineTexture = brush.name;
        root.Draw(d);
        Render();
    }

    // The pixel at a picture coordinate in -1..1.
    std::array<uint8_t, 4> ReadAt(float x, float y) const {
        const auto pixel = [](float v) { return static_cast<int>((v + 1.0f) * 0.5f * kTextTargetSide); };
        return Read(pixel(x), pixel(y));
    }

    SolidTexture brush{glm::u8vec4(255, 255, 255, 255)};
};

// Moves and scales a tree so that its box spans `extent` around the origin.
void Centre(SceneNode& root, float extent) {
    Bounds2D box;
    root.GrowBounds(box);
    const glm::vec2 centre = (box.min + box.max) * 0.5f;
    const float scale = extent / std::max(box.max.x - box.min.x, box.max.y - box.min.y);
    root.TranslateScale(-centre, {scale, scale});
}

} // namespace

// The front faces turn towards the viewer: with culling on, the ring of the
// o shows its colour and the hole the clear colour.
TEST_F(VectorTextGl, PolygonOFillsItsRingAndLeavesItsHole) {
    VectorFont* font = VectorFont::GetOrLoad("font/PIXEARG_.TTF");
    ASSERT_NE(font, nullptr);
    VectorTextStyle style;
    style.text = "o";
    SceneNode root;
    VectorFont::BuildPolyText(font, style, root, kRed, 0.0f, kRed);
    Centre(root, 1.6f);
    ASSERT_EQ(root.children.size(), 1u);
    DrawAndRender(root);
    ASSERT_TRUE(display->params.triangleCulling) << "back faces are culled";

    // Across the middle row: clear, ring, hole, ring, clear.
    int runs = 0;
    bool lit = false;
    for (int x = 0; x < kTextTargetSide; ++x) {
        const auto pixel = Read(x, kTextTargetSide / 2);
        if ((pixel[0] > 128) != lit) ++runs, lit = !lit;
        if (lit) {
            EXPECT_LT(pixel[1], 5) << "the front colour";
        }
    }
    EXPECT_EQ(runs, 4) << "two crossings of the ring";
    EXPECT_EQ(ReadAt(0.0f, 0.0f)[0], 0) << "the hole";
    EXPECT_GT(ReadAt(0.0f, 0.7f)[0], 250) << "the ring's top";
}

// The stroke A: two legs meeting at the top and the bar across them.
TEST_F(VectorTextGl, StrokeALightsItsBar) {
    VectorTextStyle style;
    style.text = "A";
    SceneNode root;
    VectorFont::BuildStrokeText(nullptr, style, root, kRed);
    // The glyph spans 18 x 21 font units, its bar at height 7 from x 4 to 14.
    Centre(root, 1.6f);
    root.SetThickness(0.02f);
    DrawAndRender(root);

    const float unit = 1.6f / 21.0f, barY = (7.0f - 10.5f) * unit;
    EXPECT_GT(ReadAt(0.0f, barY)[0], 200) << "the bar's middle";
    EXPECT_GT(ReadAt(-3.0f * unit, barY)[0], 200);
    EXPECT_EQ(ReadAt(0.0f, barY + 3.0f * unit)[0], 0) << "between the legs above the bar";
    EXPECT_EQ(ReadAt(0.0f, barY - 3.0f * unit)[0], 0) << "between the legs below it";
}
