#pragma once
// The check a font file passes before the rasteriser (stb_truetype) reads it.
// That reader trusts every offset, count and length it finds, so a damaged or
// hostile file would make it read out of bounds, recurse without end or
// abort on an assertion. The check walks everything it will read:
//
//   size_t start = 0;
//   const std::string problem = CheckFont(bytes, start); // empty: usable
//
// - the collection header (16 bytes) or the offset table, the table records,
//   and every table within the file;
// - the head, maxp, hhea and hmtx fields, and the advance widths of every glyph;
// - the Unicode character map the reader picks, each of its subtable offsets,
//   lengths and search fields, and every glyph it can give within the font;
// - every glyph's place in the glyph table and its outline: contour ends,
//   flags and coordinates within the file and within range of the font's
//   height; composite glyphs bounded in depth, in components and in points,
//   and placed by offsets (point matching is not read);
// - or, in a font without a glyph table, its CFF (OpenType PostScript)
//   outlines: every charstring run as the rasteriser runs it (FontCheckCff.h).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Empty when the first font of `bytes` is safe to hand to the rasteriser,
// with `fontStart` its offset table; otherwise what is wrong, in a few words.
std::string CheckFont(const std::vector<uint8_t>& bytes, size_t& fontStart);

} // namespace platform
