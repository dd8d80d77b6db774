/*
 * Exercises platform::TrueTypeFont from raw font bytes through metrics, glyph lookup and outlines
 * to coverage bitmaps, and checks which bytes Load refuses. Each test loads its own font, so no
 * state passes between tests. Most refusal cases start from a good font, copy it and overwrite a
 * few table fields, at offsets worked out from the undamaged bytes; the rest load prepared corpus
 * fonts. A refused font comes back as null, with the reason in the optional string given to Load.
 */
#include "platform/TrueTypeFont.h"

#include "nimbar/core/FileSystem.h"

#include "support/FontBytes.h"
#include "support/GlyphOutline.h"

#include <glm/glm.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// DejaVu Sans Mono, stored as the screen font: 2384 font units from descent
// (-483) to ascent (1901).
constexpr float kAscentShare = 1901.0f / 2384.0f;

} // namespace

// At size 48 the ascent is 48 * 1901 / 2384, about 38.275, and the descent about -9.725. The
// descent is negative below the baseline, so the full height is the difference of the two, not
// their sum.
TEST(TrueTypeFont, LoadsTheScreenFontWithItsMetrics) {
    const auto font = platform::TrueTypeFont::Load(ScreenFontBytes());
    ASSERT_NE(font, nullptr);
    float ascent = 0.0f, descent = 0.0f;
    font->GetVerticalMetrics(48.0f, ascent, descent);
    EXPECT_NEAR(ascent, 48.0f * kAscentShare, 1e-3f);
    EXPECT_NEAR(ascent - descent, 48.0f, 1e-3f) << "the size is the height from descent to ascent";
}

TEST(TrueTypeFont, RefusesBytesThatAreNoCompleteFont) {
    const std::vector<uint8_t> whole = ScreenFontBytes();
    std::string text;
    // The text must be read before the cases are built; were the file missing, an empty string
    // would only repeat the first case.
    ASSERT_TRUE(FileSystem::Get().ReadFileToString("font/stash-not-a-font.ttf", text));
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // The five bytes begin with the TrueType version 00 01 00 00, so a check of the signature
    // alone would accept them. 300 bytes hold the 12-byte header and up to (300 - 12) / 16 = 18
    // table records, but the tables they point to are gone.
    for (const Case& c : std::initializer_list<Case>{
             {"empty", {}},
             {"a few bytes", {0, 1, 0, 0, 0}},
             {"text under a font's name", std::vector<uint8_t>(text.begin(), text.end())},
             {"the table directory only", std::vector<uint8_t>(whole.begin(), whole.begin() + 300)},
             {"cut in the middle", std::vector<uint8_t>(whole.begin(), whole.begin() + whole.size() / 2)}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform::TrueTypeFont::Load(c.bytes), nullptr);
    }
}

namespace {

// Where glyph `g`'s data starts in the glyph table.
size_t GlyphLocation(const std::vector<uint8_t>& b, size_t g) {
    const size_t loca = FontTableOffset(b, "loca");
    // The field at offset 50 of "head" tells the width of the location entries: 1 means four bytes
    // each, otherwise two.
    const bool longOffsets = ReadFontField(b, FontTableOffset(b, "head") + 50, 2) == 1;
    // Two-byte entries store half the offset, so a stored 150 means byte 300. Four-byte entries
    // hold the offset itself. Either way the result counts from the start of "glyf", not of the
    // file.
    return longOffsets ? ReadFontField(b, loca + 4 * g, 4) : 2 * ReadFontField(b, loca + 2 * g, 2);
}

// The glyph table offset of the first composite glyph's data.
size_t FirstCompositeGlyph(const std::vector<uint8_t>& b) {
    const size_t glyf = FontTableOffset(b, "glyf");
    // The glyph count is the two-byte field at offset 4 of "maxp".
    const size_t glyphs = ReadFontField(b, FontTableOffset(b, "maxp") + 4, 2);
    for (size_t g = 0; g < glyphs; ++g) {
        const size_t start = GlyphLocation(b, g);
        // A glyph without outline has the same start as the next one; reading a contour count
        // there would read another glyph's data. The location table has one entry more than there
        // are glyphs, so g + 1 is valid for the last glyph too. The contour count is signed and
        // negative for a composite glyph: 0xFFFF only reads as -1 after the cast.
        if (GlyphLocation(b, g + 1) > start && static_cast<int16_t>(ReadFontField(b, glyf + start, 2)) < 0)
            return glyf + start;
    }
    // The fatal assertion macros return without a value, so a function that returns an offset can
    // only record the failure and go on.
    ADD_FAILURE() << "no composite glyph";
    return 0;
}

// The glyph number of the glyph whose data starts at `at`.
uint32_t GlyphAt(const std::vector<uint8_t>& b, size_t at) {
    const size_t glyf = FontTableOffset(b, "glyf");
    // The search ends only on a match, so `at` has to be the file offset of a glyph's start, as
    // FirstCompositeGlyph returns it.
    for (uint32_t g = 0;; ++g)
        if (GlyphLocation(b, g) == at - glyf) return g;
}

} // namespace

// Damage the screen font the way hostile files do: each would make the
// rasteriser read out of bounds, recurse without end or abort on an assertion.
TEST(TrueTypeFont, RefusesDamagedTablesBeforeTheRasteriserReadsThem) {
    const std::vector<uint8_t> whole = ScreenFontBytes();
    ASSERT_GT(whole.size(), 1000u);
    // The offsets come from the undamaged font and stay right for each copy, since the field
    // writes overwrite bytes in place. The lambdas capture them by reference and run while they
    // are still in scope.
    const size_t cmap = FontTableOffset(whole, "cmap");
    const size_t composite = FirstCompositeGlyph(whole);
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    // The character map holds its subtable count at offset 2. A composite glyph begins with a
    // 10-byte header, whose box starts with the smallest x at offset 2; then come the first part's
    // flags at 10 and its glyph number at 12. Clearing flag 2 turns the part's arguments from
    // distances into point numbers. A smallest x of 0x7fff lies right of the largest x. A
    // collection header keeps its first font offset at byte 12, so the 12-byte one ends just
    // before it.
    const std::vector<Case> cases = {
        {"a character map list of 0xFFFF subtables", [&](auto& b) { WriteFontField(b, cmap + 2, 2, 0xffff); }},
        {"character map subtables past the end",
         [&](auto& b) {
             // The subtable records start at offset 4 and take 8 bytes each, with the subtable's
             // offset in their last four: record 2 has it at cmap + 4 + 16 + 4. The count at cmap
             // + 2 is not overwritten, so rereading it each time is fine.
             for (size_t i = 0; i < ReadFontField(b, cmap + 2, 2); ++i)
                 WriteFontField(b, cmap + 4 + 8 * i + 4, 4, 0x7ffffff0);
         }},
        {"a composite part placed by matching points",
         [&](auto& b) { WriteFontField(b, composite + 10, 2, ReadFontField(b, composite + 10, 2) & ~2u); }},
        {"a composite glyph that contains itself",
         [&](auto& b) { WriteFontField(b, composite + 12, 2, GlyphAt(b, composite)); }},
        {"an upside-down glyph box", [&](auto& b) { WriteFontField(b, composite + 2, 2, 0x7fff); }},
        {"a font collection header of 12 bytes",
         [](auto& b) { b = {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 1}; }},
        {"a font collection pointing past the end",
         [](auto& b) { b = {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 1, 0x7f, 0xff, 0xff, 0xff}; }},
        {"more glyphs than the glyph locations hold",
         [&](auto& b) { WriteFontField(b, FontTableOffset(b, "maxp") + 4, 2, 0xffff); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case damages a fresh copy, so that a refusal can be put down to that one change.
        std::vector<uint8_t> bytes = whole;
        c.damage(bytes);
        std::string problem;
        EXPECT_EQ(platform::TrueTypeFont::Load(bytes, &problem), nullptr);
        // Null alone is not enough: the caller must also be told why.
        EXPECT_FALSE(problem.empty());
    }
}

namespace {

// ASSERT_NE cannot be used in a function that returns a value, so this only records a failure.
// Callers must still assert that the pointer is not null before they use it.
std::unique_ptr<platform::TrueTypeFont> LoadScreenFont() {
    auto font = platform::TrueTypeFont::Load(ScreenFontBytes());
    EXPECT_NE(font, nullptr);
    return font;
}

} // namespace

TEST(TrueTypeFont, GivesTheGlyphsOutlinesAndAdvancesOfCharacters) {
    const auto font = LoadScreenFont();
    ASSERT_NE(font, nullptr);
    int ascender = 0, descender = 0;
    // These are the font's own units without any scaling, unlike the values of GetVerticalMetrics.
    font->GetAscenderDescender(ascender, descender);
    EXPECT_EQ(ascender, 1901);
    EXPECT_EQ(descender, -483);

    const int o = font->GetGlyphIndex('o');
    // Glyph 0 stands for a missing character, so a found one has to be above it.
    ASSERT_GT(o, 0);
    EXPECT_EQ(font->GetAdvanceWidth(o), font->GetAdvanceWidth(font->GetGlyphIndex('i'))) << "a monospaced font";
    EXPECT_GT(font->GetAdvanceWidth(o), 0);
    const std::vector<platform::GlyphVertex> outline = font->GetGlyphShape(o);
    // This must be fatal, because front() on an empty vector is undefined.
    ASSERT_FALSE(outline.empty());
    EXPECT_EQ(outline.front().kind, platform::GlyphVertex::Move);
    const auto isMove = [](const platform::GlyphVertex& v) { return v.kind == platform::GlyphVertex::Move; };
    // A Move begins each contour, so counting the moves counts the contours.
    EXPECT_EQ(std::count_if(outline.begin(), outline.end(), isMove), 2) << "the ring and its hole";
    // Negative codes and codes above the last Unicode code point, 0x10ffff, must come back as the
    // missing glyph rather than be looked up.
    for (int code : {-1, -200, 0x10ffff + 5, 0x7fffffff}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(font->GetGlyphIndex(code), 0);
    }
}

TEST(TrueTypeFont, AnswersNothingForGlyphsTheFontDoesNotHave) {
    const auto font = LoadScreenFont();
    ASSERT_NE(font, nullptr);
    ASSERT_GT(font->GetGlyphCount(), 0);
    // Glyph numbers run from 0 to the count minus 1, so the count itself is the first one refused.
    // The largest int would overflow if 1 were added to it.
    for (int glyph : {-1, font->GetGlyphCount(), font->GetGlyphCount() + 1000, std::numeric_limits<int>::max()}) {
        SCOPED_TRACE(glyph);
        EXPECT_TRUE(font->GetGlyphShape(glyph).empty());
        EXPECT_EQ(font->GetAdvanceWidth(glyph), 0);
        platform::GlyphBitmap bitmap;
        EXPECT_FALSE(font->GetGlyphBitmap(glyph, 0.02f, bitmap));
        EXPECT_TRUE(bitmap.coverage.empty());
    }
    // Guards the other side of the limit, where a check that is off by one would refuse a real
    // glyph.
    EXPECT_GT(font->GetAdvanceWidth(font->GetGlyphCount() - 1), 0) << "the last glyph is one the font has";
}

TEST(TrueTypeFont, RendersCoverageBitmapsAtUsableScalesOnly) {
    const auto font = LoadScreenFont();
    ASSERT_NE(font, nullptr);
    const int o = font->GetGlyphIndex('o');
    platform::GlyphBitmap bitmap;
    // The scale is pixels per font unit: 48 / 2384 is about 0.02, which makes the 2384 units from
    // descent to ascent 48 pixels high.
    ASSERT_TRUE(font->GetGlyphBitmap(o, 48.0f / 2384.0f, bitmap));
    ASSERT_GT(bitmap.width, 10);
    ASSERT_GT(bitmap.height, 10);
    EXPECT_LT(bitmap.top, 0) << "the rows start above the baseline";
    // One entry per pixel, with no padding between the rows; the index of the middle pixel below
    // relies on it.
    ASSERT_EQ(bitmap.coverage.size(), static_cast<size_t>(bitmap.width * bitmap.height));
    EXPECT_GE(*std::max_element(bitmap.coverage.begin(), bitmap.coverage.end()), 128);
    // Row times width plus column: in a bitmap of 20 by 24 the middle is 12 * 20 + 10 = 250.
    const size_t middle = static_cast<size_t>(bitmap.height / 2 * bitmap.width + bitmap.width / 2);
    EXPECT_LT(bitmap.coverage[middle], 128) << "the hole of the o";

    // A space is a success with no pixels, which callers can tell from a glyph that could not be
    // rendered.
    ASSERT_TRUE(font->GetGlyphBitmap(font->GetGlyphIndex(' '), 0.02f, bitmap)) << "a glyph without outline";
    EXPECT_EQ(bitmap.width * bitmap.height, 0);

    // At a scale of 1e6 the 2384 units of the font's height would span 2.384e9 pixels, more than a
    // 32-bit int can count.
    for (float scale : {0.0f, -0.02f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                        1e6f}) {
        SCOPED_TRACE(scale);
        EXPECT_FALSE(font->GetGlyphBitmap(o, scale, bitmap));
        EXPECT_TRUE(bitmap.coverage.empty());
    }
}

TEST(TrueTypeFont, LoadsOpenTypeFontsWithCffOutlines) {
    for (const char* name : kOpenTypeFonts) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> bytes = OpenTypeFontBytes(name);
        std::string problem;
        const auto font = platform::TrueTypeFont::Load(bytes, &problem);
        // A fatal failure here leaves the whole test, so the fonts after this one are not tried.
        ASSERT_NE(font, nullptr) << problem;
        // The expected numbers are read from the font's own tables, so the loop needs no constants
        // for each font. The ascender and descender in "hhea" are signed 16-bit fields, hence the
        // casts below.
        EXPECT_EQ(font->GetGlyphCount(), static_cast<int>(ReadFontField(bytes, FontTableOffset(bytes, "maxp") + 4, 2)));
        int ascender = 0, descender = 0;
        font->GetAscenderDescender(ascender, descender);
        const size_t hhea = FontTableOffset(bytes, "hhea");
        EXPECT_EQ(ascender, static_cast<int16_t>(ReadFontField(bytes, hhea + 4, 2)));
        EXPECT_EQ(descender, static_cast<int16_t>(ReadFontField(bytes, hhea + 6, 2)));

        // "O": a ring and its hole, drawn with cubic curves.
        const int o = font->GetGlyphIndex('O');
        ASSERT_GT(o, 0);
        const std::vector<platform::GlyphVertex> outline = font->GetGlyphShape(o);
        const auto count = [&](uint8_t kind) {
            return std::count_if(outline.begin(), outline.end(), [&](const auto& v) { return v.kind == kind; });
        };
        EXPECT_EQ(count(platform::GlyphVertex::Move), 2);
        EXPECT_GE(count(platform::GlyphVertex::Cubic), 8) << "four quarters each way round";
        // CFF charstrings have cubic curves only, so a quadratic here would mean that the curves
        // had been converted.
        EXPECT_EQ(count(platform::GlyphVertex::Quadratic), 0);
        platform::GlyphBitmap bitmap;
        // The scale again maps descent to ascent onto 48 pixels; the capital must then fill more
        // than half of that height.
        ASSERT_TRUE(font->GetGlyphBitmap(o, 48.0f / static_cast<float>(ascender - descender), bitmap));
        EXPECT_GT(bitmap.height, 24);
        const size_t middle = static_cast<size_t>(bitmap.height / 2 * bitmap.width + bitmap.width / 2);
        EXPECT_LT(bitmap.coverage[middle], 128) << "the hole of the O";
        EXPECT_GE(*std::max_element(bitmap.coverage.begin(), bitmap.coverage.end()), 128);
    }
}

namespace {

void ExpectVertices(const std::vector<platform::GlyphVertex>& actual, const std::vector<platform::GlyphVertex>& expected) {
    // Fatal only for this helper: it returns before indexing past the shorter list, while the
    // calling test goes on with its next glyph.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(i);
        const platform::GlyphVertex &a = actual[i], &e = expected[i];
        EXPECT_EQ(a.kind, e.kind);
        EXPECT_EQ(glm::ivec2(a.x, a.y), glm::ivec2(e.x, e.y));
        // Moves and lines have no control points to compare.
        if (e.kind != platform::GlyphVertex::Cubic) continue;
        EXPECT_EQ(glm::ivec4(a.cx, a.cy, a.cx1, a.cy1), glm::ivec4(e.cx, e.cy, e.cx1, e.cy1));
    }
}

} // namespace

// The corpus's CFF fonts (tools/make_fuzz_fonts.py, cff_glyphs): "A" is a
// triangle with a curved side from a local subroutine after a hint mask, "B"
// a rectangle from a global subroutine, "C" a bump of one hflex; every
// contour is closed by a line back to its start.
TEST(TrueTypeFont, DrawsCffCharstringsWithTheirSubroutinesHintsAndFlexes) {
    using G = platform::GlyphVertex;
    // A curve lists its end point first and then its two control points: from (500, 0) by way of
    // (400, 350) and (300, 700) to (200, 700).
    const std::vector<G> a = {OutlineVertex(G::Move, 100, 0), OutlineVertex(G::Line, 500, 0),
                              OutlineVertex(G::Cubic, 200, 700, 400, 350, 300, 700), OutlineVertex(G::Line, 100, 0)};
    const std::vector<G> b = {OutlineVertex(G::Move, 100, 0), OutlineVertex(G::Line, 500, 0),
                              OutlineVertex(G::Line, 500, 600), OutlineVertex(G::Line, 100, 600),
                              OutlineVertex(G::Line, 100, 0)};
    // The single hflex gives two curves that meet at (300, 300) and come back to the starting
    // height of 0.
    const std::vector<G> c = {OutlineVertex(G::Move, 100, 0), OutlineVertex(G::Cubic, 300, 300, 200, 0, 250, 300),
                              OutlineVertex(G::Cubic, 500, 0, 350, 300, 400, 0), OutlineVertex(G::Line, 100, 0)};
    // The plain and the CID-keyed font must give the same outlines, though a CID-keyed font
    // reaches its private data through font DICTs.
    for (const char* name : {"cff-glyphs.otf", "cff-cid-glyphs.otf"}) {
        SCOPED_TRACE(name);
        std::string problem;
        const auto font = platform::TrueTypeFont::Load(CorpusFontBytes(name), &problem);
        ASSERT_NE(font, nullptr) << problem;
        // Glyph 0, which is empty here, and the three letters.
        ASSERT_EQ(font->GetGlyphCount(), 4);
        EXPECT_TRUE(font->GetGlyphShape(0).empty());
        ExpectVertices(font->GetGlyphShape(font->GetGlyphIndex('A')), a);
        ExpectVertices(font->GetGlyphShape(font->GetGlyphIndex('B')), b);
        ExpectVertices(font->GetGlyphShape(font->GetGlyphIndex('C')), c);
        EXPECT_EQ(font->GetAdvanceWidth(font->GetGlyphIndex('A')), 600);
    }
}

// Each of these would make the rasteriser abort on an assertion, read past
// the CFF table, or run for minutes; the limits themselves are kept.
TEST(TrueTypeFont, RefusesCffTablesTheRasteriserCannotReadSafely) {
    struct Case {
        const char* file;
        const char* problem; // empty: the font loads
    };
    // Limits are tested from both sides: 48 operands and 10 levels load, 49 and 11 do not. A
    // subroutine that calls itself ends at the same depth limit. Sixteen calls at each level
    // multiply, to 16 * 16 * 16 = 4096 after three levels, so that font needs a limit on the steps
    // as well as on the depth.
    for (const Case& c : std::initializer_list<Case>{
             {"cff-48-operands.otf", ""},
             {"cff-49-operands.otf", "more than 48 operands"},
             {"cff-10-subroutine-levels.otf", ""},
             {"cff-11-subroutine-levels.otf", "deeper than 10 levels"},
             {"cff-subroutine-calls-itself.otf", "deeper than 10 levels"},
             {"cff-subroutines-calling-sixteen-times-each.otf", "too many steps"},
             {"cff-missing-subroutine.otf", "calls a subroutine the font lacks"},
             {"cff-hint-mask-past-the-end.otf", "hint mask past its end"},
             {"cff-no-endchar.otf", "without endchar"},
             {"cff-reserved-operator.otf", "reserved operator"},
             {"cff-points-out-of-range.otf", "points are out of range"},
             {"cff-fewer-charstrings-than-glyphs.otf", "fewer charstrings than glyphs"},
             {"cff-index-offsets-of-5-bytes.otf", "offsets of 5 bytes"},
             {"cff-index-offsets-out-of-order.otf", "offsets are out of order"},
             {"cff-charstrings-past-the-end.otf", "INDEX lies outside the CFF table"},
             {"cff-charstrings-offset-as-a-real.otf", "real number"},
             {"cff-private-dict-past-the-end.otf", "private DICT lies outside"},
             {"cff-charstring-type-1.otf", "type 1"},
             {"cff-cid-glyphs-without-font-dict.otf", "leaves glyphs without a font DICT"},
             {"cff-cid-font-dict-the-font-lacks.otf", "font DICT the font lacks"},
         }) {
        SCOPED_TRACE(c.file);
        std::string problem;
        const auto font = platform::TrueTypeFont::Load(CorpusFontBytes(c.file), &problem);
        EXPECT_EQ(font != nullptr, *c.problem == '\0');
        // An empty expected text is found in any string, so this line checks the reason only for
        // fonts that must be refused.
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
}

// A CFF table cut short anywhere, or one at offset 0 (which the rasteriser
// takes for missing), leaves no font.
TEST(TrueTypeFont, RefusesOpenTypeFontsCutShortOrWithoutOutlines) {
    const std::vector<uint8_t> whole = OpenTypeFontBytes(kOpenTypeFonts[0]);
    ASSERT_GT(whole.size(), 1000u);
    // A table record is 16 bytes: the tag, a checksum, the offset at 8 and the length at 12.
    const size_t record = FontTableRecord(whole, "CFF ");
    ASSERT_GT(record, 0u);
    const uint32_t length = ReadFontField(whole, record + 12, 4);
    // Only the length in the record shrinks; the bytes stay in the file. Load must therefore go by
    // the declared length, even though the data after it could still be read. 0 and 3 are too
    // short for the 4-byte CFF header, and length - 1 lacks just the last byte.
    for (const uint32_t kept : {0u, 3u, 40u, length / 3, length / 2, length - 1}) {
        SCOPED_TRACE(kept);
        std::vector<uint8_t> bytes = whole;
        WriteFontField(bytes, record + 12, 4, kept);
        std::string problem;
        EXPECT_EQ(platform::TrueTypeFont::Load(bytes, &problem), nullptr);
        EXPECT_FALSE(problem.empty());
    }
    std::vector<uint8_t> bytes = whole;
    WriteFontField(bytes, record + 8, 4, 0);
    std::string problem;
    EXPECT_EQ(platform::TrueTypeFont::Load(bytes, &problem), nullptr);
    // The exact text shows that the table counted as missing, not as damaged.
    EXPECT_EQ(problem, "no glyph table");
}
