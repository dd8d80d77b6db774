/*
 * Checks that glyphs of a font are drawn into a fixed-size atlas and turned into screen quads. A
 * packer is created with its size, packs glyph after glyph until one no longer fits, and can then
 * be cleared and filled again. The tests count covered pixels in the atlas and do not compare
 * pictures, so they do not depend on exact rasterising.
 */
#include "platform/GlyphPacker.h"

#include "platform/TrueTypeFont.h"
#include "support/FontBytes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The atlas has one byte a pixel, row after row, and x1 and y1 lie just outside the glyph. Each
// comparison adds 1 for a pixel with any coverage.
int CoveredPixels(const platform::GlyphPacker& packer, const platform::PackedGlyph& g) {
    int covered = 0;
    for (int y = g.y0; y < g.y1; ++y)
        for (int x = g.x0; x < g.x1; ++x) covered += packer.GetPixels()[y * packer.GetWidth() + x] > 0;
    return covered;
}

} // namespace

TEST(GlyphPacker, RasterisesAGlyphAndPlacesItsQuadAtThePen) {
    const auto font = platform::TrueTypeFont::Load(ScreenFontBytes());
    ASSERT_NE(font, nullptr);
    auto packer = platform::GlyphPacker::Create(128, 64);
    ASSERT_NE(packer, nullptr);

    platform::PackedGlyph glyph;
    ASSERT_TRUE(packer->Pack(*font, 32.0f, 'H', glyph));
    EXPECT_GT(CoveredPixels(*packer, glyph), 100);

    // The pen is passed by reference: the call moves it on, ready for the next glyph. y grows
    // downwards, so y1 is the quad's lower edge.
    float x = 10.0f;
    const platform::GlyphQuad q = packer->GetQuad(glyph, x, 50.0f);
    EXPECT_FLOAT_EQ(x, 10.0f + glyph.xadvance) << "the pen moves on by the advance";
    EXPECT_NEAR(q.y1, 50.0f, 1.0f) << "'H' stands on the baseline";
    EXPECT_NEAR(q.y1 - q.y0, glyph.y1 - glyph.y0, 0.01f) << "one atlas pixel per screen pixel";
    EXPECT_NEAR(q.s0, glyph.x0 / 128.0f, 1e-6f);
}

TEST(GlyphPacker, RefusesAtlasesAndGlyphsThatCannotFit) {
    EXPECT_EQ(platform::GlyphPacker::Create(0, 512), nullptr);
    EXPECT_EQ(platform::GlyphPacker::Create(512, platform::GlyphPacker::kMaxSide + 1), nullptr);

    const auto font = platform::TrueTypeFont::Load(ScreenFontBytes());
    ASSERT_NE(font, nullptr);
    auto packer = platform::GlyphPacker::Create(32, 32);
    platform::PackedGlyph glyph;
    EXPECT_FALSE(packer->Pack(*font, 33.0f, 'H', glyph)) << "taller than the atlas";
    EXPECT_FALSE(packer->Pack(*font, -4.0f, 'H', glyph));
    // The letters go round from A to Z. The bound of 100 ends the loop even if the atlas took
    // every glyph.
    int packed = 0;
    while (packed < 100 && packer->Pack(*font, 14.0f, 'A' + packed % 26, glyph)) ++packed;
    EXPECT_GT(packed, 0);
    EXPECT_LT(packed, 100) << "a full atlas refuses further glyphs";
}

TEST(GlyphPacker, ClearingAFullAtlasFreesAllOfIt) {
    const auto font = platform::TrueTypeFont::Load(ScreenFontBytes());
    ASSERT_NE(font, nullptr);
    auto packer = platform::GlyphPacker::Create(32, 32);
    platform::PackedGlyph glyph;
    int first = 0;
    while (first < 100 && packer->Pack(*font, 14.0f, 'A' + first % 26, glyph)) ++first;
    ASSERT_LT(first, 100);
    packer->Clear();
    // Clearing must also blank the pixels, or old glyphs would show through around new ones.
    const std::vector<uint8_t> empty(32 * 32, 0);
    EXPECT_EQ(std::vector<uint8_t>(packer->GetPixels(), packer->GetPixels() + 32 * 32), empty);
    // The same sequence as in the first filling, so equal counts mean that all the space came
    // back.
    int second = 0;
    while (second < 100 && packer->Pack(*font, 14.0f, 'A' + second % 26, glyph)) ++second;
    EXPECT_EQ(second, first) << "the same glyphs fit again";
}

// The screen text packs OpenType glyphs too: the packer reads the font
// through the same bytes the font check passed.
TEST(GlyphPacker, RasterisesOpenTypeGlyphsWithCffOutlines) {
    for (const char* name : kOpenTypeFonts) {
        SCOPED_TRACE(name);
        const auto font = platform::TrueTypeFont::Load(OpenTypeFontBytes(name));
        ASSERT_NE(font, nullptr);
        auto packer = platform::GlyphPacker::Create(128, 64);
        ASSERT_NE(packer, nullptr);
        platform::PackedGlyph glyph;
        ASSERT_TRUE(packer->Pack(*font, 32.0f, 'O', glyph));
        EXPECT_GT(glyph.x1 - glyph.x0, 10);
        EXPECT_GT(CoveredPixels(*packer, glyph), 100);
        // The centre of the glyph's box, as an index into the atlas. It is empty only if the inner
        // outline is cut out of the outer one.
        const int middle = ((glyph.y0 + glyph.y1) / 2) * packer->GetWidth() + (glyph.x0 + glyph.x1) / 2;
        EXPECT_EQ(packer->GetPixels()[middle], 0) << "the hole of the O";
    }
}
