#pragma once
// Curve flattening for glyph outlines: a quadratic or cubic Bezier curve cut
// in halves until each piece is nearly straight (within about one unit of the
// curve's coordinates, which are font units for glyphs).
//
//   std::vector<glm::vec2> points;            // the curve's start is already drawn
//   FlattenQuadratic(p0, control, p2, points); // appends the pieces' end points
//
// Only end points are appended, the last one being the curve's end. Halving
// stops below depth 16, so a curve gives at most 65536 points.
#include <glm/glm.hpp>

#include <vector>

constexpr int kFlattenMaxDepth = 16;

void FlattenQuadratic(const glm::vec2& p0, const glm::vec2& p1, const glm::vec2& p2, std::vector<glm::vec2>& out,
                      int depth = 0);
void FlattenCubic(const glm::vec2& p0, const glm::vec2& p1, const glm::vec2& p2, const glm::vec2& p3,
                  std::vector<glm::vec2>& out, int depth = 0);
