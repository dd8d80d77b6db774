#pragma once
// A TrueType or OpenType font read from memory, for the glyph packer and the
// vector text builders.
//
//   auto font = platform::TrueTypeFont::Load(std::move(bytes)); // null: not a font
//   font->GetVerticalMetrics(16.0f, ascent, descent);
//   const int glyph = font->GetGlyphIndex('o');                 // 0: no glyph
//   std::vector<platform::GlyphVertex> outline = font->GetGlyphShape(glyph);
//
// The font keeps its own copy of the bytes. Load refuses files that fail the
// font check (FontCheck.h): the rasteriser trusts every offset and count it
// reads, so a truncated download, a text file under a font's name or a
// hostile file would make it read past the bytes, recurse or abort. Glyph
// numbers handed in are checked against the font's glyph count here, since
// the rasteriser reads past its tables for a number it does not have.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// One step of a glyph outline in font units (y up): a move starts a contour,
// the others draw from the previous step's end point to (x, y).
struct GlyphVertex {
    enum Kind : uint8_t { Move = 1, Line = 2, Quadratic = 3, Cubic = 4 };
    uint8_t kind = Move; // a Kind; other values may come from hand-made lists
    int x = 0, y = 0;    // end point
    int cx = 0, cy = 0;  // control point (Quadratic), first control point (Cubic)
    int cx1 = 0, cy1 = 0; // second control point (Cubic)
};

// An 8-bit coverage bitmap of one glyph, rows top first. (left, top) is the
// offset of its top-left pixel from the glyph origin, in pixels, y down.
struct GlyphBitmap {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    std::vector<uint8_t> coverage; // width x height
};

class TrueTypeFont {
public:
    // Null when the bytes are no usable font; then `problem` (when given) says why.
    static std::unique_ptr<TrueTypeFont> Load(std::vector<uint8_t> bytes, std::string* problem = nullptr);
    ~TrueTypeFont();
    TrueTypeFont(const TrueTypeFont&) = delete;
    TrueTypeFont& operator=(const TrueTypeFont&) = delete;

    // For glyphs `pixelHeight` pixels from descent to ascent: the ascent above
    // the baseline (positive) and the descent below it (negative), in pixels.
    void GetVerticalMetrics(float pixelHeight, float& ascent, float& descent) const;
    // The horizontal header's ascender and descender, in font units.
    void GetAscenderDescender(int& ascender, int& descender) const;

    int GetGlyphCount() const;
    // The glyph of a character; 0 (the missing-glyph box) when the font has
    // none or the code is negative.
    int GetGlyphIndex(int codepoint) const;
    // Font units; glyphs past the long metrics take the last one's. 0 for a
    // glyph the font does not have.
    int GetAdvanceWidth(int glyph) const;
    // Empty for a glyph without outline or one the font does not have.
    std::vector<GlyphVertex> GetGlyphShape(int glyph) const;
    // The glyph rendered at `scale` pixels per font unit on both axes. False
    // (and an empty bitmap) for a glyph the font does not have, a scale that
    // is not a positive number, or a bitmap wider or taller than
    // kMaxBitmapSide; an empty glyph gives true and a 0 x 0 bitmap.
    bool GetGlyphBitmap(int glyph, float scale, GlyphBitmap& bitmap) const;

    static constexpr int kMaxBitmapSide = 4096;

    const uint8_t* GetBytes() const { return bytes.data(); }

private:
    struct Info;
    TrueTypeFont(std::vector<uint8_t> bytes, std::unique_ptr<Info> info);
    bool IsGlyph(int glyph) const { return glyph >= 0 && glyph < GetGlyphCount(); }

    std::vector<uint8_t> bytes;
    std::unique_ptr<Info> info;
};

} // namespace platform
