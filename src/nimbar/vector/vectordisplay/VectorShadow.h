#pragma once
// The light's view of a vector display's shadow pass: an orthographic box of
// half size "Shadow PosDist" w around the point xyz, seen along "Light Dir".
//
//   if (HasVectorShadowVolume(params)) lightMvp = ComputeVectorShadowMatrix(params);
#include "nimbar/vector/vectordisplay/VectorDisplayParams.h"

#include <glm/glm.hpp>

// False for a zero (or not finite) light direction or a size w <= 0: no light view exists.
bool HasVectorShadowVolume(const VectorDisplayParams& params);
// ortho(-w, w, -w, w, 0.1, 10 w) x lookAt(p - d w, p, up), d the normalised
// direction; up is y, or z when d is parallel to y. Identity without a volume.
glm::mat4 ComputeVectorShadowMatrix(const VectorDisplayParams& params);
