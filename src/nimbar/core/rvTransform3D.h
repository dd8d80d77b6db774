#pragma once
// A 3D placement kept as editable fields beside its matrix.
//
//   rvTransform3D t;                     // position 0, rotation 0, scale 1, pivot 0
//   t.rotation = {0, 0, 90};             // degrees
//   t.Compose();                         // matrix = T(position) Rz Rx Ry S(scale) T(-pivot)
//   t.Decompose(m, true);                // fields from a matrix, angles kept continuous
//
// Decompose returns the rotation as X-Y-Z angles (a rotation written Rx Ry Rz),
// not in the Z-X-Y order Compose multiplies: both describe the same rotation,
// and saved files hold the angles as they came out.
#include "nimbar/core/rvTransform.h"

#include <glm/vec3.hpp>

class rvTransform3D : public rvTransform {
public:
    void Compose() override;
    void SetMatrix(const glm::mat4& m, bool keepContinuity) override { Decompose(m, keepContinuity); }
    // Stores m and sets the fields from it. A column of length 0 has no
    // direction, so the angles then stay as they were.
    void Decompose(const glm::mat4& m, bool keepContinuity);

    glm::vec3 position{0.0f};
    glm::vec3 rotation{0.0f}; // degrees about X, Y and Z
    glm::vec3 scale{1.0f};
    glm::vec3 pivot{0.0f}; // the point the rotation and scale turn about, in object space
};
