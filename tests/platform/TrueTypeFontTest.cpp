#include "platform/TrueTypeFont.h"

#include "nimbar/core/FileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// DejaVu Sans Mono, stored as the screen font: 2384 font units from descent
// (-483) to ascent (1901).
constexpr float kAscentShare = 1901.0f / 2384.0f;

std::vector<uint8_t> ScreenFontBytes() {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(FileSystem::Get().ReadFileToVector("font/PIXEARG_.TTF", bytes));
    return bytes;
}

} // namespace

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
    ASSERT_TRUE(FileSystem::Get().ReadFileToString("font/stash-not-a-font.ttf", text));
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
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

uint32_t Read(const std::vector<uint8_t>& b, size_t at, int count) {
    uint32_t v = 0;
    for (int i = 0; i < count; ++i) v = v << 8 | b[at + static_cast<size_t>(i)];
    return v;
}

void Write(std::vector<uint8_t>& b, size_t at, int count, uint32_t v) {
    for (int i = count - 1; i >= 0; --i, v >>= 8) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v);
}

// The offset of a table of the (single) font in `b`.
size_t TableOffset(const std::vector<uint8_t>& b, const char* tag) {
    const size_t count = Read(b, 4, 2);
    for (size_t i = 0; i < count; ++i)
        if (std::equal(tag, tag + 4, b.begin() + static_cast<std::ptrdiff_t>(12 + 16 * i)))
            return Read(b, 12 + 16 * i + 8, 4);
    ADD_FAILURE() << "no table " << tag;
    return 0;
}

// The glyph table offset of the first composite glyph's data.
size_t FirstCompositeGlyph(const std::vector<uint8_t>& b) {
    const size_t loca = TableOffset(b, "loca"), glyf = TableOffset(b, "glyf");
    const bool longOffsets = Read(b, TableOffset(b, "head") + 50, 2) == 1;
    const size_t glyphs = Read(b, TableOffset(b, "maxp") + 4, 2);
    for (size_t g = 0; g < glyphs; ++g) {
        const size_t start = longOffsets ? Read(b, loca + 4 * g, 4) : 2 * Read(b, loca + 2 * g, 2);
        const size_t next = longOffsets ? Read(b, loca + 4 * g + 4, 4) : 2 * Read(b, loca + 2 * g + 2, 2);
        if (next > start && static_cast<int16_t>(Read(b, glyf + start, 2)) < 0) return glyf + start;
    }
    ADD_FAILURE() << "no composite glyph";
    return 0;
}

// The glyph number of the glyph whose data starts at `at`.
uint32_t GlyphAt(const std::vector<uint8_t>& b, size_t at) {
    const size_t loca = TableOffset(b, "loca"), glyf = TableOffset(b, "glyf");
    const bool longOffsets = Read(b, TableOffset(b, "head") + 50, 2) == 1;
    for (uint32_t g = 0;; ++g)
        if ((longOffsets ? Read(b, loca + 4 * g, 4) : 2 * Read(b, loca + 2 * g, 2)) == at - glyf) return g;
}

} // namespace

// Damage the screen font the way hostile files do: each would make the
// rasteriser read out of bounds, recurse without end or abort on an assertion.
TEST(TrueTypeFont, RefusesDamagedTablesBeforeTheRasteriserReadsThem) {
    const std::vector<uint8_t> whole = ScreenFontBytes();
    ASSERT_GT(whole.size(), 1000u);
    const size_t cmap = TableOffset(whole, "cmap");
    const size_t composite = FirstCompositeGlyph(whole);
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    const std::vector<Case> cases = {
        {"a character map list of 0xFFFF subtables", [&](auto& b) { Write(b, cmap + 2, 2, 0xffff); }},
        {"character map subtables past the end",
         [&](auto& b) {
             for (size_t i = 0; i < Read(b, cmap + 2, 2); ++i) Write(b, cmap + 4 + 8 * i + 4, 4, 0x7ffffff0);
         }},
        {"a composite part placed by matching points",
         [&](auto& b) { Write(b, composite + 10, 2, Read(b, composite + 10, 2) & ~2u); }},
        {"a composite glyph that contains itself",
         [&](auto& b) { Write(b, composite + 12, 2, GlyphAt(b, composite)); }},
        {"an upside-down glyph box", [&](auto& b) { Write(b, composite + 2, 2, 0x7fff); }},
        {"a font collection header of 12 bytes",
         [](auto& b) { b = {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 1}; }},
        {"a font collection pointing past the end",
         [](auto& b) { b = {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 1, 0x7f, 0xff, 0xff, 0xff}; }},
        {"more glyphs than the glyph locations hold", [&](auto& b) { Write(b, TableOffset(b, "maxp") + 4, 2, 0xffff); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = whole;
        c.damage(bytes);
        std::string problem;
        EXPECT_EQ(platform::TrueTypeFont::Load(bytes, &problem), nullptr);
        EXPECT_FALSE(problem.empty());
    }
}
