#pragma once
// The order the glTF loader effect composes mesh and light placements in:
// T(position) Rz Ry Rx S(scale) T(-pivot), angles in degrees. It differs
// from rvTransform3D::Compose (Rz Rx Ry), so a placement read from a file is
// decomposed for this order too: a file's matrix composes back unchanged.
//
//   rvTransform3D t;
//   GltfNodeTransform::Decompose(t, mesh.modelMatrix); // fields for Compose below
//   GltfNodeTransform::Compose(t);                     // t.matrix again
#include "nimbar/core/rvTransform3D.h"

#include <glm/mat4x4.hpp>

namespace GltfNodeTransform {

// Fills t.matrix from its fields.
void Compose(rvTransform3D& t);
// Stores m in t.matrix and sets position, rotation (degrees, for Rz Ry Rx)
// and scale from it; the pivot stays. A matrix with a column of length 0 or
// anything not finite keeps the angles as they were.
void Decompose(rvTransform3D& t, const glm::mat4& m);

} // namespace GltfNodeTransform
