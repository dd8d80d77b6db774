#include "nimbar/core/rvTransform2D.h"

#include <glm/ext/matrix_transform.hpp>
#include <glm/geometric.hpp>
#include <glm/mat2x2.hpp>

#include <cmath>

void rvTransform2D::Compose() {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(position, 0.0f));
    m = glm::rotate(m, rotation * kRadiansPerDegree, glm::vec3(0, 0, 1));
    m = glm::scale(m, glm::vec3(scale, 1.0f));
    matrix = glm::translate(m, glm::vec3(-pivot, 0.0f));
}

void rvTransform2D::Decompose(const glm::mat4& m, bool keepContinuity) {
    matrix = m;
    scale = glm::vec2(glm::length(m[0]), glm::length(m[1]));
    // Column 0 of length 0 has no direction: the angle stays rather than turning NaN.
    if (scale.x > 0.0f) {
        const float angle = std::atan2(m[0][1] / scale.x, m[0][0] / scale.x) * kDegreesPerRadian;
        if (std::isfinite(angle)) rotation = keepContinuity ? WrapNear(angle, rotation) : angle;
    }
    // Compose leaves position - (R S) pivot in the last column: add the pivot
    // back through the same upper 2x2.
    position = glm::vec2(m[3]) + glm::mat2(glm::vec2(m[0]), glm::vec2(m[1])) * pivot;
}
