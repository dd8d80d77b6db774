#include "nimbar/render/text/StashFont.h"

#include "nimbar/core/Log.h"
#include "nimbar/render/target/RenderState.h"
#include "support/GlEnvironment.h"
#include "support/FontBytes.h"
#include "support/GlReadBack.h"
#include "support/CountOf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// The screen font is DejaVu Sans Mono: 2384 font units from descent (-483)
// to ascent (1901), every advance 1233 units. Its full block U+2588 covers
// the advance from ascent to descent (within a font unit or so).
constexpr float kFontSize = 48.0f;
constexpr float kAscent = kFontSize * 1901.0f / 2384.0f;
constexpr float kDescent = kFontSize * -483.0f / 2384.0f;
constexpr float AdvanceAt(float size) { return size * 1233.0f / 2384.0f; }
constexpr float kAdvance = AdvanceAt(kFontSize);
const char* const kBlock = "\xE2\x96\x88";

// Lit pixels (red at least half), as a box in pixels from the top left.
struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1; // right and bottom exclusive
    bool Empty() const { return right < 0; }
};

Box LitBox(const TestTarget& target) {
    const int w = target.Width(), h = target.Height();
    std::vector<uint8_t> rgba(static_cast<size_t>(w * h * 4));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.Framebuffer());
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    Box box;
    for (int row = 0; row < h; ++row)
        for (int x = 0; x < w; ++x) {
            if (rgba[static_cast<size_t>((row * w + x) * 4)] < 128) continue;
            const int y = h - 1 - row;
            box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1), std::max(box.bottom, y + 1)};
        }
    return box;
}

class StashFontGl : public testing::Test {
protected:
    void SetUp() override {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        ASSERT_TRUE(font.LoadFont("font/PIXEARG_.TTF"));
    }
    void Draw(const char* text, size_t length, float x, float y, int align, uint32_t color = 0xffffffffu) {
        font.BeginDraw();
        GlyphAtlas& atlas = *font.GetContext();
        atlas.SetSize(kFontSize);
        atlas.SetColor(color);
        atlas.SetAlign(align);
        atlas.DrawText(x, y, text, text + length);
        font.EndDraw();
    }

    TestTarget target{128, 128};
    StashFont font;
};

} // namespace

TEST_F(StashFontGl, DrawsGlyphPixelsInThePackedColourWhereTheyBelong) {
    // Red in the low byte: r 0x40, g 0xC0, b 0x20, a 0xFF.
    Draw(kBlock, std::strlen(kBlock), 10.0f, 10.0f, GlyphAlign_Left | GlyphAlign_Top, 0xFF20C040u);

    // Inside the block (pixels from the top left: x 10..35, y 10..58).
    EXPECT_PIXEL_NEAR(target.Pixel(22, 127 - 34), 0x40, 0xC0, 0x20, 0xFF);
    EXPECT_PIXEL_NEAR(target.Pixel(12, 127 - 12), 0x40, 0xC0, 0x20, 0xFF);
    // Outside it.
    EXPECT_PIXEL_NEAR(target.Pixel(40, 127 - 34), 0, 0, 0, 0);
    EXPECT_PIXEL_NEAR(target.Pixel(22, 127 - 62), 0, 0, 0, 0);
    EXPECT_PIXEL_NEAR(target.Pixel(7, 127 - 7), 0, 0, 0, 0);
}

TEST_F(StashFontGl, AlignsOnEachAxis) {
    struct Case {
        const char* what;
        int align;
        float left;     // expected start of the advance
        float baseline; // expected baseline
    };
    for (const Case& c : std::initializer_list<Case>{
             {"left, baseline", GlyphAlign_Left | GlyphAlign_Baseline, 64.0f, 64.0f},
             {"center", GlyphAlign_Center | GlyphAlign_Baseline, 64.0f - kAdvance / 2, 64.0f},
             {"right", GlyphAlign_Right | GlyphAlign_Baseline, 64.0f - kAdvance, 64.0f},
             {"top", GlyphAlign_Left | GlyphAlign_Top, 64.0f, 64.0f + kAscent},
             {"middle", GlyphAlign_Left | GlyphAlign_Middle, 64.0f, 64.0f + (kAscent + kDescent) / 2},
             {"bottom", GlyphAlign_Left | GlyphAlign_Bottom, 64.0f, 64.0f + kDescent},
             {"no flags: left, baseline", 0, 64.0f, 64.0f}}) {
        SCOPED_TRACE(c.what);
        target.Bind();
        glClear(GL_COLOR_BUFFER_BIT);
        Draw(kBlock, std::strlen(kBlock), 64.0f, 64.0f, c.align);
        const Box box = LitBox(target);
        EXPECT_NEAR(box.left, c.left, 1.5f);
        EXPECT_NEAR(box.right, c.left + kAdvance, 1.5f);
        EXPECT_NEAR(box.top, c.baseline - kAscent, 1.5f);
        EXPECT_NEAR(box.bottom, c.baseline - kDescent, 1.5f);
    }
}

TEST_F(StashFontGl, DrawsOnlyTheTextBetweenItsPointersAndReturnsTheNextPen) {
    const std::string text = std::string(kBlock) + kBlock + kBlock;
    font.BeginDraw();
    font.GetContext()->SetSize(kFontSize);
    const float next = font.GetContext()->DrawText(4.0f, 60.0f, text.data(), text.data() + 6);
    font.EndDraw();
    EXPECT_NEAR(next, 4.0f + 2 * kAdvance, 1.0f);
    const Box box = LitBox(target);
    EXPECT_NEAR(box.right, 4.0f + 2 * kAdvance, 1.5f) << "two blocks of three";
}

TEST_F(StashFontGl, BeginDrawSetsTheTextStateAndReadsTheViewport) {
    glViewport(8, 4, 100, 90);
    glEnable(GL_DEPTH_TEST);
    glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
    font.BeginDraw();
    EXPECT_TRUE(font.IsDrawing());
    EXPECT_EQ(font.GetViewport().x, 8);
    EXPECT_EQ(font.GetViewport().height, 90);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    GLint mask[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ(GlInteger(GL_BLEND_EQUATION_ALPHA), GL_MAX);
    EXPECT_EQ(mask[1] + mask[3], 2);
    font.EndDraw();
    EXPECT_FALSE(font.IsDrawing());
    glDisable(GL_BLEND);
}

TEST_F(StashFontGl, TextIsPlacedInTheCurrentViewport) {
    glViewport(64, 0, 64, 64); // bottom right quarter of the target
    Draw(kBlock, std::strlen(kBlock), 0.0f, 0.0f, GlyphAlign_Left | GlyphAlign_Top);
    const Box box = LitBox(target);
    EXPECT_NEAR(box.left, 64.0f, 1.5f);
    EXPECT_NEAR(box.top, 64.0f, 1.5f);
}

// The frame counter for one test; the old one back afterwards.
struct FrameCounterScope {
    ~FrameCounterScope() { RenderState::clock.frameCounter = saved; }
    void Set(uint32_t frame) { RenderState::clock.frameCounter = frame; }
    uint32_t saved = RenderState::clock.frameCounter;
};

// The glyphs of `text` that one draw shows, counted by the pen's travel (every
// advance of the screen font is the same).
int DrawnGlyphs(StashFont& font, const std::string& text, float size) {
    font.BeginDraw();
    font.GetContext()->SetSize(size);
    font.GetContext()->SetAlign(GlyphAlign_Left | GlyphAlign_Top);
    const float end = font.GetContext()->DrawText(2.0f, 2.0f, text.data(), text.data() + text.size());
    font.EndDraw();
    return static_cast<int>(std::lround((end - 2.0f) / AdvanceAt(size)));
}

// A title zooming every frame asks for new glyphs each frame: a full atlas is
// emptied and the line packed again, and the text keeps drawing.
TEST_F(StashFontGl, ASizeChangingEveryFrameKeepsDrawingOnceTheAtlasIsFull) {
    FrameCounterScope frames;
    Log::Get().Clear();
    font.CreateContext(128, 128);
    ASSERT_TRUE(font.LoadFont("font/PIXEARG_.TTF"));
    for (uint32_t frame = 1; frame <= 120; ++frame) {
        SCOPED_TRACE(frame);
        frames.Set(frame);
        glClear(GL_COLOR_BUFFER_BIT);
        const float size = 16.0f + 0.1f * static_cast<float>(frame);
        ASSERT_EQ(DrawnGlyphs(font, "Hello", size), 5);
        const Box box = LitBox(target);
        ASSERT_FALSE(box.Empty());
        EXPECT_GT(box.right, 2.0f + 4.0f * AdvanceAt(size)) << "the last glyph drawn";
    }
    EXPECT_EQ(CountOf(Log::Get().GetText(), "[GlyphAtlas]"), 0) << "emptying a full atlas is no fault";
}

// Two lines that do not fit together: the second empties the atlas for
// itself, a third in the same frame may not empty it again (lines would take
// the atlas from each other all frame), and the next frame may. A line that
// no atlas of that size holds draws what fits.
TEST_F(StashFontGl, AFullAtlasIsEmptiedOncePerFrameAtMost) {
    FrameCounterScope frames;
    font.CreateContext(64, 64);
    ASSERT_TRUE(font.LoadFont("font/PIXEARG_.TTF"));
    // At 26 pixels the atlas holds the first 13 capitals.
    const std::string first = "ABCDEFGH", second = "IJKLMNOP";
    frames.Set(1);
    EXPECT_EQ(DrawnGlyphs(font, first, 26.0f), 8);
    EXPECT_EQ(DrawnGlyphs(font, second, 26.0f), 8) << "the atlas emptied for it";
    EXPECT_LT(DrawnGlyphs(font, first, 26.0f), 8) << "not emptied twice in one frame";
    frames.Set(2);
    EXPECT_EQ(DrawnGlyphs(font, first, 26.0f), 8);

    // A line the empty atlas cannot hold draws what fits, logged once.
    Log::Get().Clear();
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (uint32_t frame = 3; frame <= 4; ++frame) {
        frames.Set(frame);
        EXPECT_EQ(DrawnGlyphs(font, alphabet, 26.0f), 13);
    }
    EXPECT_EQ(CountOf(Log::Get().GetText(),
                      "[GlyphAtlas] atlas 64x64 cannot hold one line of 26 pixel glyphs: some are left out\n"),
              1);
}

TEST(StashFont, AMissingOrForeignFontLeavesNoFontAndDrawsNothing) {
    TestTarget target(64, 64);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    for (const char* path : {"font/stash-missing.ttf", "font/stash-not-a-font.ttf"}) {
        SCOPED_TRACE(path);
        StashFont font;
        EXPECT_FALSE(font.LoadFont(path));
        EXPECT_EQ(font.GetFontId(), -1);
        ASSERT_NE(font.GetContext(), nullptr) << "the context is made before the font is read";
        font.BeginDraw();
        font.GetContext()->DrawText(10.0f, 40.0f, kBlock, kBlock + 3);
        font.EndDraw();
    }
    EXPECT_TRUE(LitBox(target).Empty());
}

TEST(StashFont, ANewContextStartsWithoutTheOldFont) {
    StashFont font;
    font.CreateContext(256, 128);
    ASSERT_TRUE(font.LoadFont("font/PIXEARG_.TTF"));
    EXPECT_EQ(font.GetFontId(), 0);
    font.CreateContext(0, 128);
    EXPECT_EQ(font.GetContext(), nullptr) << "an impossible size leaves no context";
    EXPECT_EQ(font.GetFontId(), -1);
    font.CreateContext(64, 64);
    ASSERT_NE(font.GetContext(), nullptr);
    EXPECT_EQ(font.GetFontId(), -1) << "the font belonged to the deleted context";
    TestTarget target(64, 64);
    const auto drawBlock = [&font] {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        font.BeginDraw();
        font.GetContext()->SetSize(32.0f);
        font.GetContext()->DrawText(0.0f, 40.0f, kBlock, kBlock + 3);
        font.EndDraw();
    };
    drawBlock();
    EXPECT_TRUE(LitBox(target).Empty()) << "no font in the new context";

    ASSERT_TRUE(font.LoadFont("font/PIXEARG_.TTF"));
    EXPECT_EQ(font.GetFontId(), 0) << "the first font of the new context";
    drawBlock();
    EXPECT_FALSE(LitBox(target).Empty()) << "loaded again, it draws";

    font.CreateContext(256, 128);
    font.CreateContext(256, 128);
    EXPECT_EQ(font.GetFontId(), -1) << "two re-creations in a row";
    ASSERT_TRUE(font.LoadFont("font/PIXEARG_.TTF"));
    font.DeleteContext();
    EXPECT_EQ(font.GetFontId(), -1) << "deleting the context takes the font along";
}

// The screen text reads fonts through the same check as the vector text: an
// OpenType font draws, and one the check refuses is logged and left out.
TEST(StashFont, DrawsOpenTypeFontsAndRefusesDamagedOnesWithTheirProblem) {
    TestTarget target(128, 128);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    StashFont font;
    ASSERT_TRUE(font.LoadFont(OpenTypeFontPath(kOpenTypeFonts[0])));
    font.BeginDraw();
    font.GetContext()->SetSize(kFontSize);
    font.GetContext()->SetAlign(GlyphAlign_Left | GlyphAlign_Top);
    const char* text = "O";
    font.GetContext()->DrawText(10.0f, 10.0f, text, text + 1);
    font.EndDraw();
    const Box box = LitBox(target);
    ASSERT_FALSE(box.Empty());
    EXPECT_GT(box.right - box.left, 20);
    EXPECT_GT(box.bottom - box.top, 20);

    Log::Get().Clear();
    const std::vector<uint8_t> damaged = CorpusFontBytes("cff-hint-mask-past-the-end.otf");
    EXPECT_EQ(font.GetContext()->AddFontMemory("damaged.otf", reinterpret_cast<const char*>(damaged.data()),
                                               static_cast<int>(damaged.size())),
              -1);
    EXPECT_NE(Log::Get().GetText().find("[GlyphAtlas] damaged.otf is not a usable font: a glyph's charstring has a "
                                        "hint mask past its end"),
              std::string::npos)
        << Log::Get().GetText();
}
