#pragma once
// The order the glTF loader effect composes mesh and light placements in:
// T(position) Rz Ry Rx S(scale) T(-pivot), angles in degrees. It differs
// from rvTransform3D::Compose (Rz Rx Ry), so a placement read from a file is
// decomposed for this order too.
//
//   rvTransform3D t;
//   GltfNodeTransform::Decompose(t, mesh.modelMatrix); // fields for Compose below
//   GltfNodeTransform::Compose(t);                     // t.matrix again, but for a shear
//
// Fields hold no shear (a child turned under a parent scaled unevenly), so
// a file's placement is kept whole by GltfFilePlacement:
//
//   GltfFilePlacement file;
//   file.Read(t, mesh.modelMatrix);   // t's fields from the file's matrix
//   file.Compose(t);                  // t.matrix: the file's matrix while the fields are as read,
//                                     // else the fields composed, followed by the shear
#include "nimbar/core/rvTransform3D.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace GltfNodeTransform {

// Fills t.matrix from its fields.
void Compose(rvTransform3D& t);
// Stores m in t.matrix and sets position, rotation (degrees, for Rz Ry Rx)
// and scale from it; the pivot stays. The rotation is that of m's columns
// made square to each other in the order x, y, z, the scale their lengths
// along it; a mirroring m gets a negative scale on the one axis that leaves
// the least turn. Returns the shear that the fields cannot hold: R with
// Compose(t) x R = m (the identity when the fields compose to a matrix
// without inverse). A matrix with a column of length 0, two columns in one
// line, or anything not finite keeps the angles as they were and gets the
// column lengths for scale.
glm::mat4 Decompose(rvTransform3D& t, const glm::mat4& m);

} // namespace GltfNodeTransform

// A placement read from a file into a transform's fields, which drivers and
// the editor then change.
struct GltfFilePlacement {
    // Sets t's fields from m (GltfNodeTransform::Decompose) and keeps m.
    void Read(rvTransform3D& t, const glm::mat4& m);
    // Fills t.matrix: the file's matrix itself while t's fields hold what
    // Read set, else the fields composed and then the file's shear.
    void Compose(rvTransform3D& t) const;

    glm::mat4 matrix{1.0f}; // the file's
    glm::mat4 shear{1.0f};
    // The fields as Read set them.
    glm::vec3 position{0.0f};
    glm::vec3 rotation{0.0f};
    glm::vec3 scale{1.0f};
    glm::vec3 pivot{0.0f};
};
