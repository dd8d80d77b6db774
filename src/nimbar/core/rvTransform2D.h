#pragma once
// A 2D placement (in the XY plane) kept as editable fields beside its matrix.
//
//   rvTransform2D t;                     // rotation 0, scale 1, position 0, pivot 0
//   t.rotation = -30;                    // degrees about Z
//   t.Compose();                         // matrix = T(position) Rz S(scale, 1) T(-pivot)
//   t.Decompose(m, true);                // fields from a matrix, angle kept continuous
#include "nimbar/core/rvTransform.h"

#include <glm/vec2.hpp>

class rvTransform2D : public rvTransform {
public:
    void Compose() override;
    void SetMatrix(const glm::mat4& m, bool keepContinuity) override { Decompose(m, keepContinuity); }
    // Stores m and sets the fields from it; the angle is that of column 0,
    // and stays as it was when that column has length 0.
    void Decompose(const glm::mat4& m, bool keepContinuity);

    float rotation = 0.0f; // degrees about Z
    glm::vec2 scale{1.0f};
    glm::vec2 position{0.0f};
    glm::vec2 pivot{0.0f};
};
