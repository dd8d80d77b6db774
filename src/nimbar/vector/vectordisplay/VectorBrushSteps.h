#pragma once
// The optional steps of the brush lines and dots are drawn with, gamma and
// fog, and when a frame can leave them out. Each costs powers per fragment,
// which a software rasteriser pays on every pixel of every trail, so the
// display builds its line and dot programs once per combination of steps and
// draws with the one that keeps only what can change a pixel:
// - gamma, unless Color Gamma is 1;
// - fog, unless Fog Mask is none or no fragment lies beyond Fog Zmin. A
//   fragment's fog distance (gl_FragCoord.z / gl_FragCoord.w) is
//   0.5 x (clip z + clip w) interpolated between its corners, and a widened
//   corner keeps the clip z and w of the point it was widened from, so the
//   box around a slot's points bounds it (dots projected on the plane leave
//   their point's depth: no bound for them).
//
//   slot.bounds = MeasureVectorPoints(points, PTF_PROJECTED_ON_PLAN);  // when a slot is filled
//   bool fog = CanFogReach(slot.bounds, camera, params);               // per slot drawn
//   int steps = GetBrushSteps(params, fog);                            // VectorBrushStep bits
#include "nimbar/vector/vectordisplay/VectorVertex.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <span>
#include <string>

class VectorDisplayParams;

enum VectorBrushStep : int { VectorBrushStep_Gamma = 1, VectorBrushStep_Fog = 2, VectorBrushStep_All = 3 };
constexpr int kVectorBrushVariants = VectorBrushStep_All + 1; // every combination of the steps

// The box around a slot's points.
struct VectorPointBounds {
    glm::vec3 low{0.0f};
    glm::vec3 high{0.0f};
    bool bounded = false; // false: a point leaves its depth when widened, so the box says nothing
};

// The box of `points`; a point with any of `depthLeavingFlags`, or a coordinate
// that is not finite, leaves it unbounded.
VectorPointBounds MeasureVectorPoints(std::span<const VectorVertex> points, int32_t depthLeavingFlags);
// Whether the fog can touch a fragment of the quads widened from points in
// `bounds`, seen through `mvp`: true unless the fog is off (mask none) or every
// fragment lies before Fog Zmin. Unbounded or non-finite values say it can.
bool CanFogReach(const VectorPointBounds& bounds, const glm::mat4& mvp, const VectorDisplayParams& params);
// The steps a draw needs: gamma unless Color Gamma is 1, fog when it can reach.
int GetBrushSteps(const VectorDisplayParams& params, bool fogReaches);
// The lines that leave out what `steps` does not have, put after the version line of each stage.
std::string GetBrushStepDefines(int steps);
