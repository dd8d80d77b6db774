// The vector text effect drawn and read back from a 128 x 128 target, the
// camera framing the text, without glow and with a flat brush, so that the
// lines show the colours the effect gives them.
#include "nimbar/effects/text/fxText.h"

#include "vector/vectordisplay/VectorGlFixture.h"
#include "sequence/SequenceTestEffects.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kTextSize = 128;
constexpr float kMargin = 2.0f; // text units around the text's box

class fxTextGl : public VectorGlFixture {
protected:
    void SetUp() override {
        VectorGlFixture::SetUp();
        Resize(kTextSize);
        effect = fxText::CreateInstance(fxText::DeclareAttributes());
    }
    void TearDown() override {
        effect.reset();
        VectorGlFixture::TearDown();
    }

    fxText& Text() const { return dynamic_cast<fxText&>(*effect); }

    // Starts the text and points the camera at its box.
    void StartAndFrame() {
        Text().OnStartDemo();
        ASSERT_FALSE(Text().root.children.empty());
        box = {};
        Text().root.GrowBounds(box);
        box.min -= kMargin;
        box.max += kMargin;
        // The production's lens (60 degrees), far enough for the box's width to fit.
        const glm::vec2 centre = (box.min + box.max) * 0.5f;
        const float distance = (box.max.x - box.min.x) * 0.5f / std::tan(glm::radians(30.0f));
        camera.camera.mvp = glm::perspective(glm::radians(60.0f), 1.0f, 1.0f, 1000.0f) *
                            glm::lookAt(glm::vec3(centre, distance), glm::vec3(centre, 0.0f), glm::vec3(0, 1, 0));
    }

    void DrawAndRender() {
        VectorDisplay& d = MakeDisplay(kTextSize, kTextSize);
        d.params.lineTexture = brush.name;
        Text().Draw(d);
        Render();
    }

    // The pixel column of a text x.
    int Column(float x) const {
        return std::clamp(static_cast<int>((x - box.min.x) / (box.max.x - box.min.x) * kTextSize), 0, kTextSize - 1);
    }

    // Pixels with any blue between two text x.
    int LitPixels(float x0, float x1) const {
        int lit = 0;
        for (int x = Column(x0); x <= Column(x1); ++x)
            for (int y = 0; y < kTextSize; ++y) lit += Read(x, y)[2] > 20 ? 1 : 0;
        return lit;
    }

    std::unique_ptr<fxBase> effect;
    Bounds2D box;
    SolidTexture brush{glm::u8vec4(255, 255, 255, 255)};
    ScopedTickRate rate{60.0f};
};

} // namespace

TEST_F(fxTextGl, DefaultSettingsDrawBlueOutlinesTimesTheFade) {
    StartAndFrame();
    ASSERT_NE(Text().vectorFont, nullptr) << "the default font";
    EXPECT_EQ(Text().root.children.size(), 24u) << "every character but the line feed, spaces included";
    Text().FadeIn = 30;
    Text().localTime = 0.25f; // fade 0.5
    DrawAndRender();
    // Every lit pixel is (0, 0.5, 1) x 0.5, or twice that where two strips
    // overlap at a corner (the display adds them).
    int once = 0, twice = 0;
    for (int y = 0; y < kTextSize; ++y) {
        for (int x = 0; x < kTextSize; ++x) {
            const auto p = Read(x, y);
            if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            EXPECT_LE(p[0], 2);
            if (std::abs(p[2] - 128) <= 2) {
                ++once;
                EXPECT_NEAR(p[1], 64, 2);
            } else {
                ++twice;
                EXPECT_GE(p[2], 253);
                EXPECT_NEAR(p[1], 128, 2);
            }
        }
    }
    EXPECT_GT(once, 800) << "two lines of outlines";
    EXPECT_LT(twice, once / 10);
}

TEST_F(fxTextGl, EndCharOneAndAHalfLightsTheFirstGlyphAndPartOfTheSecond) {
    Text().Text = "HHH";
    StartAndFrame();
    ASSERT_EQ(Text().root.children.size(), 3u);
    Bounds2D glyphs[3];
    for (int i = 0; i < 3; ++i) Text().root.children[static_cast<size_t>(i)]->GrowBounds(glyphs[i]);

    Text().EndChar = -1.0f;
    DrawAndRender();
    const int whole = LitPixels(glyphs[1].min.x, glyphs[1].max.x);
    ASSERT_GT(whole, 100);

    Fill({0, 0, 0, 0}, 1.0f, 0);
    Text().EndChar = 1.5f;
    DrawAndRender();
    EXPECT_NEAR(LitPixels(glyphs[0].min.x, glyphs[0].max.x), whole, whole / 20) << "glyph 0 whole";
    const int part = LitPixels(glyphs[1].min.x, glyphs[1].max.x);
    EXPECT_GT(part, whole / 4);
    EXPECT_LT(part, whole * 3 / 4) << "half of glyph 1's outline";
    EXPECT_EQ(LitPixels(glyphs[2].min.x + 1.0f, glyphs[2].max.x), 0) << "nothing of glyph 2";
}

TEST_F(fxTextGl, WritingATextOutReallocatesEachHistoryBufferAHandfulOfTimes) {
    // "EndChar" rising from 0 to 24, as a driver keys it: each history slot is
    // rewritten every 32 frames with a little more of the text, 15 times here.
    Text().Text = "WRITTEN OUT GLYPH BY GLYPH, AS A DRIVER KEYS IT";
    StartAndFrame();
    ASSERT_GT(Text().root.children.size(), 24u);
    VectorDisplay& d = MakeDisplay(kTextSize, kTextSize);
    d.params.lineTexture = brush.name;
    const VectorDecayHistory& history = d.GetOwnHistory();
    // The capacities of the seven buffers of every slot that grow with the
    // text: vertices, quad corners and places of dots and strips, strip
    // pieces, triangles.
    const auto capacities = [&history] {
        std::vector<int> all;
        for (const auto& slot : history.slots)
            for (const VectorDecayHistory::SlotBuffer& kind : slot)
                all.insert(all.end(), {kind.capacity, kind.pieceCapacity, kind.quadCapacity, kind.placeCapacity});
        return all;
    };
    constexpr int kFrames = 32 * 15;
    int reallocations = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        const std::vector<int> before = capacities();
        Text().EndChar = 24.0f * static_cast<float>(frame) / static_cast<float>(kFrames - 1);
        Text().Draw(d);
        Render();
        RenderState::clock.decayIndex = (RenderState::clock.decayIndex + 1) & (kVectorHistorySlots - 1);
        const std::vector<int> after = capacities();
        for (size_t i = 0; i < after.size(); ++i) reallocations += after[i] != before[i] ? 1 : 0;
    }
    // Doubling from one glyph's size to 24 glyphs' takes at most 6 steps per
    // buffer, where growing to the count took one at nearly every rewrite.
    EXPECT_LE(reallocations, kVectorHistorySlots * 7 * 6);
}
