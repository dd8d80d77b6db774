// The screen text effect drawing into a 256 x 64 "Default" with the test
// archive's DejaVu Sans Mono: the range, the second line, the glow and a
// missing font, read back.
#include "nimbar/effects/text/fxTextStash.h"

#include "effects/buffers/BufferEffectTestSupport.h"
#include "nimbar/vector/vectordisplay/VectorDisplay.h"
#include "support/CountOf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace buffer_test;

namespace {

constexpr int kWidth = 256;
constexpr int kHeight = 64;
constexpr const char* kFont = "font/PIXEARG_.TTF";

// Lit pixels (any channel above `threshold`) within columns [x0, x1), as a
// box in pixels from the top left, and their count.
struct Lit {
    int left = kWidth, top = kHeight, right = -1, bottom = -1; // right and bottom inclusive
    int count = 0;
};

Lit ReadLit(int x0 = 0, int x1 = kWidth, int threshold = 0) {
    std::vector<uint8_t> rgba(static_cast<size_t>(kWidth * kHeight * 4));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, DefaultId());
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    Lit lit;
    for (int row = 0; row < kHeight; ++row)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = &rgba[static_cast<size_t>((row * kWidth + x) * 4)];
            if (std::max({p[0], p[1], p[2]}) <= threshold) continue;
            const int y = kHeight - 1 - row;
            lit = {std::min(lit.left, x), std::min(lit.top, y), std::max(lit.right, x), std::max(lit.bottom, y),
                   lit.count + 1};
        }
    return lit;
}

class fxTextStashGl : public BufferEffectGl {
protected:
    void SetUp() override {
        BufferEffectGl::SetUp();
        RenderBuffer::CreateDefault(kWidth, kHeight);
    }

    // What one frame of a timeline of one text item draws, read back before
    // the frame ends; the effect is left for further checks until the next call.
    Lit DrawOneFrame(const std::string& properties, int x0 = 0, int x1 = kWidth) {
        sequence = PlayedSequence(Timeline(Item("fxTextStash", properties)));
        PlayFrame(*sequence, 0.0f);
        const Lit lit = ReadLit(x0, x1);
        EndFrame();
        return lit;
    }
    fxTextStash& Effect() { return dynamic_cast<fxTextStash&>(*sequence->FindEffectByName("fxTextStash")); }

    std::unique_ptr<Sequence> sequence;
};

// The advance of `text` at `pixels`, drawn alone off the viewport.
float Advance(const char* text, float pixels) {
    StashFont font;
    EXPECT_TRUE(font.LoadFont(kFont));
    font.BeginDraw();
    font.GetContext()->SetSize(pixels);
    const float end = font.GetContext()->DrawText(0.0f, -1000.0f, text, text + std::strlen(text));
    font.EndDraw();
    glDisable(GL_BLEND);
    return end;
}

const std::string kLeftAligned = R"("Font": "font/PIXEARG_.TTF", "AlignH": 0, "Pos.x": 0.05, "Pos.y": 0.6, )";

} // namespace

TEST_F(fxTextStashGl, TheRangeRevealsTheTextFromItsFirstByte) {
    const float start = 0.05f * kWidth;
    const float helloEnds = start + Advance("Hello ", 0.1f * kWidth);
    const Lit half = DrawOneFrame(kLeftAligned + R"("TextRange.x": 0, "TextRange.y": 0.5)");
    EXPECT_TRUE(Effect().HasFont());
    ASSERT_GT(half.count, 0);
    EXPECT_GE(half.left, static_cast<int>(start) - 1);
    EXPECT_LT(half.right, static_cast<int>(helloEnds)) << "only \"Hello \" is drawn";

    const Lit whole = DrawOneFrame(kLeftAligned + R"("TextRange.x": 0, "TextRange.y": 1)");
    EXPECT_GT(whole.right, static_cast<int>(helloEnds) + 20) << "\"World!\" follows";
    EXPECT_GT(whole.count, half.count);

    EXPECT_EQ(DrawOneFrame(kLeftAligned + R"("TextRange.x": 0.5, "TextRange.y": 0.5)").count, 0);
}

TEST_F(fxTextStashGl, TheSecondLineIsInterlineTimesSizeOfTheHeightLower) {
    // The same letter on both lines, the second four advances further right,
    // lines 1.25 x 0.1 x 64 = 8 pixels apart.
    const int split = static_cast<int>(0.05f * kWidth + 2.0f * Advance(" ", 0.1f * kWidth));
    const std::string text = kLeftAligned + R"("Pos.y": 0.5, "Text": "I\n    I")";
    const Lit first = DrawOneFrame(text, 0, split);
    const Lit second = DrawOneFrame(text, split, kWidth);
    ASSERT_GT(first.count, 0);
    ASSERT_GT(second.count, 0);
    EXPECT_NEAR(second.top - first.top, 8, 1);
    EXPECT_NEAR(second.bottom - first.bottom, 8, 1);
    EXPECT_NEAR(second.bottom - second.top, first.bottom - first.top, 1) << "the same glyph";
}

TEST_F(fxTextStashGl, GlowDrawsThroughTheDisplaysGlowAndKeepsItsBrightness) {
    const Lit plain = DrawOneFrame(kLeftAligned);
    auto& display = dynamic_cast<VectorDisplay&>(*RenderBuffer::Default.GetDisplay(0, true));
    display.params.colorBrightness = 0.75f;
    const Lit glowing = DrawOneFrame(kLeftAligned + R"("Glow": 0.5)");
    EXPECT_EQ(display.GetGlowPassCount(), 4) << "ceil(0.5 x 8) passes";
    EXPECT_FLOAT_EQ(display.params.colorBrightness, 0.75f);
    ASSERT_GT(plain.count, 0);
    EXPECT_GT(glowing.count, plain.count) << "the glow spreads around the glyphs";
    EXPECT_LE(glowing.left, plain.left);
    EXPECT_GE(glowing.right, plain.right);
}

TEST_F(fxTextStashGl, AMissingFontDrawsNothingAndIsLoggedOncePerStart) {
    sequence = PlayedSequence(Timeline(Item("fxTextStash", R"("Font": "font/missing.ttf")")));
    for (int frame = 0; frame < 3; ++frame) {
        PlayFrame(*sequence, 1.0f / 60);
        EXPECT_EQ(ReadLit().count, 0);
        EndFrame();
    }
    EXPECT_FALSE(Effect().HasFont());
    EXPECT_EQ(CountOf(Log::Get().GetText(), "[fxTextStash] cannot load font font/missing.ttf\n"), 1);
}
