#include "nimbar/scene3d/GltfNodeTransform.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace {

constexpr float kDegrees = 0.017453292f; // radians per degree

} // namespace

namespace GltfNodeTransform {

void Compose(rvTransform3D& t) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), t.position);
    m = glm::rotate(m, t.rotation.z * kDegrees, glm::vec3(0, 0, 1));
    m = glm::rotate(m, t.rotation.y * kDegrees, glm::vec3(0, 1, 0));
    m = glm::rotate(m, t.rotation.x * kDegrees, glm::vec3(1, 0, 0));
    m = glm::scale(m, t.scale);
    t.matrix = glm::translate(m, -t.pivot);
}

void Decompose(rvTransform3D& t, const glm::mat4& m) {
    t.matrix = m;
    const glm::vec3 lengths(glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2])));
    t.position = glm::vec3(m[3]) + glm::mat3(m) * t.pivot;
    t.scale = lengths;
    if (!(lengths.x > 0.0f && lengths.y > 0.0f && lengths.z > 0.0f)) return;
    // r(row, col) of the pure rotation; for Rz(c) Ry(b) Rx(a) row 2 is
    // (-sin b, cos b sin a, cos b cos a) and column 0 (cos c cos b, sin c cos b, .).
    const auto r = [&](int row, int col) { return m[col][row] / lengths[col]; };
    const float sinB = std::clamp(-r(2, 0), -1.0f, 1.0f);
    const float b = std::asin(sinB);
    float a = 0.0f, c = 0.0f;
    if (std::fabs(sinB) < 0.99999f) {
        a = std::atan2(r(2, 1), r(2, 2));
        c = std::atan2(r(1, 0), r(0, 0));
    } else {
        // b = +-90 degrees: x and z turn about the same axis; all of it goes to z.
        c = std::atan2(-r(0, 1), r(1, 1));
    }
    const glm::vec3 angles = glm::vec3(a, b, c) / kDegrees;
    if (std::isfinite(angles.x) && std::isfinite(angles.y) && std::isfinite(angles.z)) t.rotation = angles;
}

} // namespace GltfNodeTransform
