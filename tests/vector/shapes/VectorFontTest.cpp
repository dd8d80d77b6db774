#include "nimbar/vector/shapes/VectorFont.h"

#include "nimbar/vector/shapes/SceneNode.h"
#include "nimbar/vector/shapes/StrokeFont.h"
#include "nimbar/vector/shapes/VectorTextStyle.h"

#include "support/FontBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr const char* kScreenFont = "font/PIXEARG_.TTF";

} // namespace

TEST(VectorFont, CacheStartsWithTheStrokeFont) {
    const VectorFont::Cache& cache = VectorFont::GetCache();
    ASSERT_FALSE(cache.empty());
    const VectorFont& stroke = *cache.front();
    EXPECT_TRUE(stroke.IsStrokeFont());
    EXPECT_EQ(stroke.name, VectorFont::MakeKey("Simplex"));
    EXPECT_EQ(std::count_if(cache.begin(), cache.end(), [](const auto& f) { return f->IsStrokeFont(); }), 1);
    for (const char* spelling : {"Simplex", "SIMPLEX", "./simplex"}) {
        SCOPED_TRACE(spelling);
        EXPECT_EQ(VectorFont::GetOrLoad(spelling), &stroke);
    }
}

TEST(VectorFont, LoadsAFontOnceForEverySpellingOfItsPath) {
    const size_t before = VectorFont::GetCache().size();
    VectorFont* font = VectorFont::GetOrLoad(kScreenFont);
    ASSERT_NE(font, nullptr);
    EXPECT_FALSE(font->IsStrokeFont());
    EXPECT_EQ(font->name, "datatesmar/font/pixearg_.ttf");
    for (const char* spelling : {"FONT\\pixearg_.ttf", "./font//PIXEARG_.TTF", "DataTesmar\\Font\\PixeArg_.ttf"}) {
        SCOPED_TRACE(spelling);
        EXPECT_EQ(VectorFont::GetOrLoad(spelling), font);
    }
    EXPECT_EQ(VectorFont::GetCache().size(), before + 1);
}

TEST(VectorFont, MissingAndNonFontFilesGiveNoFontAndAreNotCached) {
    const size_t before = VectorFont::GetCache().size();
    for (const char* path : {"font/missing.ttf", "font/stash-not-a-font.ttf", "font/PIXEARG_.TTF.license", ""}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(VectorFont::GetOrLoad(path), nullptr);
        EXPECT_EQ(VectorFont::GetOrLoad(path), nullptr) << "asked again";
    }
    EXPECT_EQ(VectorFont::GetCache().size(), before);
}

TEST(VectorFont, StrokeTableHoldsTheSimplexGlyphsOfCodes32To126) {
    static_assert(kStrokeFontGlyphCount == 95 && kStrokeGlyphInts == 112);
    // The exclamation mark: a stroke, the pen lifted, the dot.
    const std::vector<int32_t> exclamation = {8, 10, 5, 21, 5, 7, -1, -1, 5, 2, 4, 1, 5, 0, 6, 1, 5, 2};
    const int32_t* glyph = kStrokeFont['!' - kStrokeFontFirstCode];
    EXPECT_TRUE(std::equal(exclamation.begin(), exclamation.end(), glyph));
    EXPECT_TRUE(std::all_of(glyph + exclamation.size(), glyph + kStrokeGlyphInts, [](int32_t v) { return v == -1; }));

    EXPECT_EQ(kStrokeFont[0][0], 0) << "the space draws nothing";
    EXPECT_EQ(kStrokeFont[0][1], 16);
    EXPECT_EQ(kStrokeFont['A' - kStrokeFontFirstCode][1], 18);
    for (int g = 0; g < kStrokeFontGlyphCount; ++g) {
        SCOPED_TRACE(g + kStrokeFontFirstCode);
        const int32_t* ints = kStrokeFont[g];
        ASSERT_GE(ints[0], 0);
        ASSERT_LE(ints[0], kStrokeGlyphMaxVertices);
        EXPECT_GT(ints[1], 0);
        for (int v = 0; v < ints[0]; ++v) {
            const int32_t x = ints[2 + 2 * v], y = ints[3 + 2 * v];
            if (x == -1 && y == -1) continue;
            EXPECT_TRUE(x >= 0 && x <= ints[1]) << "vertex " << v;
            EXPECT_TRUE(y >= -7 - 2 && y <= 21 + 4) << "vertex " << v; // brackets reach past the caps
        }
    }
}

namespace {

// Every reading of the font the text builders make, for every byte value.
void ReadEveryCharacter(const platform::TrueTypeFont& font) {
    int ascender = 0, descender = 0;
    font.GetAscenderDescender(ascender, descender);
    for (int code = -128; code < 256; ++code) {
        const int glyph = font.GetGlyphIndex(code);
        ASSERT_GE(glyph, 0);
        ASSERT_LT(glyph, font.GetGlyphCount());
        font.GetAdvanceWidth(glyph);
        font.GetGlyphShape(glyph);
        platform::GlyphBitmap bitmap;
        if (font.GetGlyphBitmap(glyph, 20.0f / static_cast<float>(std::max(1, ascender - descender)), bitmap)) {
            ASSERT_EQ(bitmap.coverage.size(), static_cast<size_t>(bitmap.width) * static_cast<size_t>(bitmap.height));
        }
    }
}

// Every text style over every byte value (the dot style, one shape per pixel,
// at a small size).
void BuildEveryStyle(VectorFont& font) {
    std::string text;
    for (int code = 1; code < 256; ++code) text += static_cast<char>(code);
    VectorTextStyle style;
    style.text = text;
    SceneNode root;
    VectorFont::BuildOutlineText(&font, style, root, glm::vec4(1.0f));
    VectorFont::BuildPolyText(&font, style, root, glm::vec4(1.0f), 0.5f, glm::vec4(1.0f));
    VectorFont::BuildLineText(&font, style, root, glm::vec4(1.0f));
    style.size = 4.0f;
    VectorFont::BuildDotText(&font, style, root, glm::vec4(1.0f));
}

// Loads the bytes as the cache does; a font that loads is read through and
// built in every style. Returns whether it loaded.
bool LoadAndRead(std::vector<uint8_t> bytes) {
    VectorFont font("malformed", platform::TrueTypeFont::Load(std::move(bytes)));
    if (font.IsStrokeFont()) return false;
    ReadEveryCharacter(*font.fontInfo);
    BuildEveryStyle(font);
    return true;
}

// Where a variant's bytes are changed: `count` bytes from `first`.
struct Span {
    size_t first = 0;
    size_t count = 0;
};

// Loads `variants` copies of `whole`, each with `flips` bytes changed at
// random within its span; how many of them loaded.
int CountLoadedWithBytesChanged(const std::vector<uint8_t>& whole, int variants, int flips, uint32_t seed,
                                const std::function<Span(int)>& span) {
    std::mt19937 random(seed);
    int loaded = 0;
    for (int variant = 0; variant < variants; ++variant) {
        SCOPED_TRACE(variant);
        std::vector<uint8_t> bytes = whole;
        const Span s = span(variant);
        for (int flip = 0; flip < flips; ++flip)
            bytes[s.first + random() % s.count] ^= static_cast<uint8_t>(1 + random() % 255);
        loaded += LoadAndRead(bytes) ? 1 : 0;
    }
    return loaded;
}

} // namespace

// Fonts made from the good one's bytes: those that cannot be read safely are
// refused, the rest read and build text without fault (the sanitizer build runs this too).
TEST(VectorFont, MalformedFontsAreRefusedOrReadSafely) {
    const std::vector<uint8_t> whole = ScreenFontBytes();
    ASSERT_GT(whole.size(), 100000u);
    const size_t hhea = FontTableOffset(whole, "hhea"), maxp = FontTableOffset(whole, "maxp");
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    const std::vector<Case> refused = {
        {"cut after its directory", [](auto& b) { b.resize(200); }},
        {"cut at three quarters", [](auto& b) { b.resize(b.size() * 3 / 4); }},
        {"ascender equal to descender",
         [&](auto& b) { WriteFontField(b, hhea + 4, 2, ReadFontField(b, hhea + 6, 2)); }},
        {"ascender below descender", [&](auto& b) { WriteFontField(b, hhea + 4, 2, 0xfc00); }},
        {"no long horizontal metrics", [&](auto& b) { WriteFontField(b, hhea + 34, 2, 0); }},
        {"characters mapped to glyphs past the count", [&](auto& b) { WriteFontField(b, maxp + 4, 2, 16); }},
        {"random bytes",
         [](auto& b) {
             std::mt19937 random(7);
             for (uint8_t& byte : b) byte = static_cast<uint8_t>(random());
         }},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = whole;
        c.damage(bytes);
        EXPECT_FALSE(LoadAndRead(bytes));
    }
    EXPECT_TRUE(LoadAndRead(whole));

    // Bytes changed at random all over the file.
    const int loaded = CountLoadedWithBytesChanged(whole, 100, 8, 17, [&](int) { return Span{0, whole.size()}; });
    EXPECT_GT(loaded, 0) << "some changes leave a readable font";
}

// The same for an OpenType font, its bytes changed within the CFF table: its
// INDEXes, DICTs and charstrings. Every change either is refused or reads
// and draws without fault.
TEST(VectorFont, MalformedCffOutlinesAreRefusedOrReadSafely) {
    const std::vector<uint8_t> whole = OpenTypeFontBytes(kOpenTypeFonts[0]);
    ASSERT_GT(whole.size(), 10000u);
    const size_t cff = FontTableOffset(whole, "CFF ");
    const size_t length = ReadFontField(whole, FontTableRecord(whole, "CFF ") + 12, 4);
    ASSERT_TRUE(LoadAndRead(whole));
    // The table's start (header, INDEXes, DICTs) half the time, anywhere in it otherwise.
    const int loaded =
        CountLoadedWithBytesChanged(whole, 60, 4, 23, [&](int variant) { return Span{cff, variant % 2 ? 200 : length}; });
    EXPECT_GT(loaded, 0) << "some changes leave a readable font";
    EXPECT_LT(loaded, 60) << "some are refused";
}
