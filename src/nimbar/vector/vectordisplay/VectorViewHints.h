#pragma once
// Which widened quads surely lie inside the view, so that they can be drawn
// apart from the others. A software rasteriser sends a whole draw through its
// slow clipping path as soon as one vertex of it lies outside the view, so
// the display draws the quads that cannot need clipping first, in one draw,
// and only the rest in short runs. That reorders the quads of a slot, which
// leaves the pixels as they are only while the blend adds, subtracts or takes
// the maximum into an 8-bit target and nothing writes depth
// (IsDrawOrderFree); otherwise the quads keep their order.
//
// The test is a hint: a quad taken for inside that is not only costs time,
// as the driver clips whatever it must. It uses the camera of the frame the
// slot was filled in and leaves every corner a margin beyond the longest reach
// of the widening (mitres included) around the quad's points.
//
//   int inside = PlaceStripPiecesInsideFirst(strips, pieces, inputs, places);
//   // the expander writes quad q at places[q]; quads 0 .. inside-1 need no clipping
#include "nimbar/vector/vectordisplay/VectorDecayHistory.h"
#include "nimbar/vector/vectordisplay/VectorDisplayParams.h"
#include "nimbar/vector/vectordisplay/VectorVertex.h"

#include <cstdint>
#include <span>
#include <vector>

// Whether quads drawn with these states into an 8-bit target give the same
// pixels in any order: no depth writes, and a blend whose result does not
// depend on what came first (saturating add or subtract of a term the
// destination does not scale, or the maximum).
bool IsDrawOrderFree(const VectorDepthState& depth, const VectorBlendState& blend);

// For each piece (CollectStripPieces) or dot: its place when the quads
// inside the view go first, each part keeping its order. Returns how many
// are inside (0: `places` says nothing worth using).
int PlaceStripPiecesInsideFirst(std::span<const VectorVertex> strips, std::span<const uint32_t> pieces,
                                const VectorQuadInputs& inputs, std::vector<int32_t>& places);
int PlaceDotsInsideFirst(std::span<const VectorVertex> dots, const VectorQuadInputs& inputs,
                         std::vector<int32_t>& places);
