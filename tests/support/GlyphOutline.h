#pragma once
// A vertex of a glyph outline as the font reader gives it, the control points
// 0 unless given.
//   using G = platform::GlyphVertex;
//   const std::vector<G> square = {OutlineVertex(G::Move, 0, 0), OutlineVertex(G::Line, 10, 0), ...};
#include "platform/TrueTypeFont.h"

#include <cstdint>

inline platform::GlyphVertex OutlineVertex(uint8_t kind, int x, int y, int cx = 0, int cy = 0, int cx1 = 0,
                                           int cy1 = 0) {
    return {kind, x, y, cx, cy, cx1, cy1};
}
