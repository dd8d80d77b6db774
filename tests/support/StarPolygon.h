#pragma once
// Random star-shaped polygons with holes, for the triangulator's tests and
// benchmark: an outer ring whose points go round the origin at radii
// innerRadius..1 (counter-clockwise; innerRadius at least 0.5) and holes, star-shaped too, on a circle of radius 0.25,
// each within 0.1 of its centre, so no two rings touch (0.5 * cos(pi / 4) > 0.35).
#include "platform/Triangulator.h"

#include <cstdint>
#include <vector>

// Rings of 8 points or more; `holeCount` at most 4; holes run clockwise when `clockwiseHoles`.
std::vector<platform::TriangulatorRing> MakeStarPolygon(int outerPoints, int holeCount, int holePoints, uint32_t seed,
                                                        bool clockwiseHoles = true, double innerRadius = 0.5);

// A comb of `teeth` teeth one unit wide and high on a bar one unit high,
// counter-clockwise: many reflex points whose ears must not swallow a
// neighbouring tooth, and a bar whose triangles span the whole comb.
platform::TriangulatorRing MakeComb(int teeth);

// A star of `points` points (radii 1 and 0.6 in turn) drawn twice round, so
// every stretch of it crosses the other lap: no ear survives the first
// laps and no diagonal is free of crossings.
platform::TriangulatorRing MakeTangledStar(int points);

// Twice the area a triangle list covers, with its sign (counter-clockwise
// triangles count positive), over the rings' points taken one after the other.
double TrianglesArea(const std::vector<platform::TriangulatorRing>& rings, const std::vector<uint32_t>& indices);

// The area of the outer ring less its holes' areas (shoelace formula).
double PolygonArea(const std::vector<platform::TriangulatorRing>& rings);
