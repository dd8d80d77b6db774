#pragma once
// Rasterises glyphs one by one into free places of a single-channel coverage
// atlas (8 bits per pixel, rows top to bottom) and gives the screen quads that
// show them.
//
//   auto packer = platform::GlyphPacker::Create(512, 512);   // null: no atlas
//   PackedGlyph g;
//   if (packer->Pack(font, 16.0f, 'A', g)) quad = packer->GetQuad(g, penX, baselineY);
//   upload packer->GetPixels() after packing
//
// Coordinates are pixels, y down. A full atlas refuses further glyphs until
// Clear empties it. A codepoint the font lacks packs the font's missing-glyph
// shape.
#include "platform/TrueTypeFont.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

// Where a glyph sits in the atlas and how it is placed around its pen.
struct PackedGlyph {
    uint16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0; // atlas pixels
    float xoff = 0.0f, yoff = 0.0f, xadvance = 0.0f, xoff2 = 0.0f, yoff2 = 0.0f;
};

// A screen rectangle (x, y) and its atlas rectangle (s, t in 0..1).
struct GlyphQuad {
    float x0, y0, s0, t0, x1, y1, s1, t1;
};

class GlyphPacker {
public:
    static constexpr int kMaxSide = 8192; // 64 MB of coverage at most

    // Null when a side is not in 1..kMaxSide.
    static std::unique_ptr<GlyphPacker> Create(int width, int height);
    ~GlyphPacker();
    GlyphPacker(const GlyphPacker&) = delete;
    GlyphPacker& operator=(const GlyphPacker&) = delete;

    // Rasterises `codepoint` at `pixelHeight` (descent to ascent); false when
    // the atlas has no room left for it or the height is not in 0..atlas height.
    bool Pack(const TrueTypeFont& font, float pixelHeight, int codepoint, PackedGlyph& glyph);
    // The quad of the glyph with its pen at (x, baseline), snapped to whole
    // pixels; moves x on by the glyph's advance.
    GlyphQuad GetQuad(const PackedGlyph& glyph, float& x, float baseline) const;
    // Forgets every packed glyph and zeroes the pixels: the whole atlas is free again.
    void Clear();

    const uint8_t* GetPixels() const { return pixels.data(); }
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }

private:
    struct Context;
    GlyphPacker(int width, int height);

    int width, height;
    std::vector<uint8_t> pixels;
    std::unique_ptr<Context> context;
};

} // namespace platform
