#pragma once
// Which parts of a set of closed outlines a fill rule fills, as faces: an
// outline with the outlines directly inside it cut out as holes.
//
//   std::vector<OutlineRing> rings = ...;               // one per outline
//   for (const OutlineFace& face : FindFilledFaces(rings, OutlineFillRule_NonZero))
//       triangulate rings[face.outer] less every rings[hole] of face.holes;
//
// Each outline's nesting is decided by a point of it lying inside another
// outline (boxes only reject quickly): the outline directly around it is the
// smallest one that holds it. The face inside an outline, less the outlines
// nested directly in it, is filled by the rule: even-odd fills faces at an
// even depth (0 for an outline inside no other); nonzero fills faces whose
// winding number, the sum of the directions (+1 counter-clockwise, -1
// clockwise) of the outlines around and including it, is not 0. Outlines that
// cross each other are taken by where their points lie; one that crosses
// itself is left to the triangulator. Outlines with fewer than three points,
// no area or a point that is not finite take no part.
//
// Outlines are looked up through a grid of their boxes, largest area first,
// so thousands of separate outlines cost about n log n.
#include <glm/glm.hpp>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

enum OutlineFillRule : uint8_t { OutlineFillRule_NonZero = 0, OutlineFillRule_EvenOdd = 1 };

using OutlineRing = std::vector<glm::dvec2>;

struct OutlineFace {
    size_t outer = 0;          // index into the rings
    std::vector<size_t> holes; // the rings directly inside it, in order of falling area
};

// Filled faces in order of falling outline area (the later outline first
// among equal areas).
std::vector<OutlineFace> FindFilledFaces(std::span<const OutlineRing> rings, OutlineFillRule rule);

// Twice the ring's signed area, positive when counter-clockwise (x right, y up).
double RingSignedArea(const OutlineRing& ring);

// 1 when the point lies inside the ring, 0 on its edge, -1 outside (crossing count).
int PointInRing(const OutlineRing& ring, const glm::dvec2& point);
