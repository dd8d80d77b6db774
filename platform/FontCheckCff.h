#pragma once
// The part of the font check (FontCheck.h) for CFF (OpenType PostScript)
// outlines. The rasteriser (stb_truetype) takes the CFF table to be 512 MB
// long and trusts every offset, count and operand in it, so the check reads
// the table the way the rasteriser will before it may:
//
//   const std::string problem = CheckCffOutlines(table, length, glyphs, 16000); // empty: usable
//
// - the header and the name, top DICT, string and global subroutine INDEXes,
//   each INDEX with its offsets in order and within the table;
// - the DICT values the rasteriser reads (charstrings, charstring type,
//   private DICT, local subroutines; font DICT array and font selector of
//   CID fonts) as integers that point into the table;
// - every glyph's charstring run as the rasteriser runs it: at most 48
//   operands on the stack and 10 subroutine levels (the format's own
//   limits), every subroutine found, hint masks within their charstring,
//   every point within `coordinateLimit` font units of the origin, the run
//   ending at an endchar, and a bounded amount of work for a glyph and for
//   the whole font.
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// Empty when the CFF table of `length` bytes at `table`, with `glyphCount`
// glyphs, is safe to hand to the rasteriser; otherwise what is wrong.
std::string CheckCffOutlines(const uint8_t* table, size_t length, uint32_t glyphCount, int64_t coordinateLimit);

} // namespace platform
