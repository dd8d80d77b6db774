// Glyph outlines and bitmaps, as the vector text builds them: for characters
// and for glyph numbers in and around the font's range, the index, advance,
// outline and a bitmap at a few scales. Outline steps are of the four kinds;
// a bitmap holds exactly its width times its height of coverage.
#include "FuzzSupport.h"
#include "platform/TrueTypeFont.h"

#include <climits>
#include <vector>

namespace {

void CheckGlyph(const platform::TrueTypeFont& font, int glyph) {
    font.GetAdvanceWidth(glyph);
    for (const platform::GlyphVertex& step : font.GetGlyphShape(glyph))
        FUZZ_CHECK(step.kind >= platform::GlyphVertex::Move && step.kind <= platform::GlyphVertex::Cubic);
    for (const float scale : {0.0f, 0.01f, 0.1f, 1.0f}) {
        platform::GlyphBitmap bitmap;
        if (!font.GetGlyphBitmap(glyph, scale, bitmap)) {
            FUZZ_CHECK(bitmap.coverage.empty());
            continue;
        }
        FUZZ_CHECK(bitmap.width >= 0 && bitmap.height >= 0);
        FUZZ_CHECK(bitmap.width <= platform::TrueTypeFont::kMaxBitmapSide &&
                   bitmap.height <= platform::TrueTypeFont::kMaxBitmapSide);
        FUZZ_CHECK(bitmap.coverage.size() == static_cast<size_t>(bitmap.width) * static_cast<size_t>(bitmap.height));
    }
}

} // namespace

void fuzz::Setup() {}

void fuzz::Run(const uint8_t* data, size_t size) {
    auto font = platform::TrueTypeFont::Load(std::vector<uint8_t>(data, data + size));
    if (!font) return;
    int ascender = 0, descender = 0;
    font->GetAscenderDescender(ascender, descender);
    const int count = font->GetGlyphCount();
    FUZZ_CHECK(count >= 0);
    // "A", "g", a blank, letters the font may lack, beyond the first plane, and no character at all.
    for (const int codepoint : {0x41, 0x67, 0x20, 0xE9, 0x2603, 0x1F600, 0x10FFFF, -1, INT_MAX}) {
        const int glyph = font->GetGlyphIndex(codepoint);
        FUZZ_CHECK(glyph >= 0 && (glyph < count || glyph == 0));
        CheckGlyph(*font, glyph);
    }
    // The first glyphs, the last, and numbers the font does not have.
    for (const int glyph : {0, 1, 2, 3, count - 1, count, count + 1, -1, INT_MIN, INT_MAX}) CheckGlyph(*font, glyph);
}
