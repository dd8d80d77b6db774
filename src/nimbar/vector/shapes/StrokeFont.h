#pragma once
// The vector text's built-in stroke font: the simplex Roman Hershey font for
// character codes 32 to 126, in font units with the baseline at y = 0 and y
// upwards (cap height 21, descenders down to -7).
//
//   const int32_t* glyph = kStrokeFont[code - kStrokeFontFirstCode];
//   // glyph[0] vertices, advance glyph[1], vertex k at (glyph[2 + 2k], glyph[3 + 2k])
//
// A vertex (-1, -1) lifts the pen; entries past the vertices are -1. The table
// is generated at build time from the font file (tools/make_stroke_font.py),
// whose notice is kept beside the generated table.
#include <cstdint>

constexpr int kStrokeFontFirstCode = 32;
constexpr int kStrokeFontGlyphCount = 95;
constexpr int kStrokeGlyphMaxVertices = 55;
constexpr int kStrokeGlyphInts = 2 + 2 * kStrokeGlyphMaxVertices;

extern const int32_t kStrokeFont[kStrokeFontGlyphCount][kStrokeGlyphInts];
