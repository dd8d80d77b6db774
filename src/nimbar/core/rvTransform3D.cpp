#include "nimbar/core/rvTransform3D.h"

#include <glm/ext/matrix_transform.hpp>
#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

#include <cmath>

namespace {

// X-Y-Z Euler angles in degrees of a matrix whose columns were divided by `lengths`.
glm::vec3 ExtractAnglesXYZ(const glm::mat4& m, const glm::vec3& lengths) {
    auto a = [&](int c, int r) { return m[c][r] / lengths[c]; };
    const float w = std::atan2(a(2, 1), a(2, 2));
    const float y = std::atan2(-a(2, 0), std::sqrt(a(0, 0) * a(0, 0) + a(1, 0) * a(1, 0)));
    const float z = std::atan2(std::sin(w) * a(0, 2) - std::cos(w) * a(0, 1),
                               std::cos(w) * a(1, 1) - std::sin(w) * a(1, 2));
    return -glm::vec3(w, y, z) * kDegreesPerRadian;
}

} // namespace

void rvTransform3D::Compose() {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), position);
    m = glm::rotate(m, rotation.z * kRadiansPerDegree, glm::vec3(0, 0, 1));
    m = glm::rotate(m, rotation.x * kRadiansPerDegree, glm::vec3(1, 0, 0));
    m = glm::rotate(m, rotation.y * kRadiansPerDegree, glm::vec3(0, 1, 0));
    m = glm::scale(m, scale);
    matrix = glm::translate(m, -pivot);
}

void rvTransform3D::Decompose(const glm::mat4& m, bool keepContinuity) {
    matrix = m;
    const glm::vec3 lengths(glm::length(m[0]), glm::length(m[1]), glm::length(m[2]));
    // Compose puts position - (R S) pivot into the last column; adding the
    // pivot back through the same upper 3x3 inverts it for any rotation and scale.
    position = glm::vec3(m[3]) + glm::mat3(m) * pivot;
    // A column of length 0 has no direction (and a matrix holding NaN or an
    // infinity none either): the angles stay, rather than turning NaN for good.
    if (lengths.x > 0.0f && lengths.y > 0.0f && lengths.z > 0.0f) {
        const glm::vec3 angles = ExtractAnglesXYZ(m, lengths);
        if (std::isfinite(angles.x) && std::isfinite(angles.y) && std::isfinite(angles.z))
            for (int i = 0; i < 3; ++i) rotation[i] = keepContinuity ? WrapNear(angles[i], rotation[i]) : angles[i];
    }
    scale = lengths;
}
