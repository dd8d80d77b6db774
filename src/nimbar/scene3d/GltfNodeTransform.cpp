#include "nimbar/scene3d/GltfNodeTransform.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>

namespace {

constexpr float kDegrees = 0.017453292f; // radians per degree

bool IsFinite(const glm::mat4& m) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!std::isfinite(m[c][r])) return false;
    return true;
}

// The columns of `a` made square to each other in the order x, y, z
// (Gram-Schmidt): a = q u with u upper triangular, whose diagonal is
// returned in `lengths`. False when a column has nothing left of its own.
bool SquareColumns(const glm::mat3& a, glm::mat3& q, glm::vec3& lengths) {
    for (int c = 0; c < 3; ++c) {
        glm::vec3 v = a[c];
        for (int k = 0; k < c; ++k) v -= glm::dot(a[c], q[k]) * q[k];
        lengths[c] = glm::length(v);
        // Relative to the column: rounding leaves a little of a column in line with the others.
        if (!(lengths[c] > 1e-6f * glm::length(a[c]))) return false;
        q[c] = v / lengths[c];
    }
    return true;
}

// The angles (degrees) of a pure rotation r = Rz(c) Ry(b) Rx(a): its row 2 is
// (-sin b, cos b sin a, cos b cos a) and its column 0 (cos c cos b, sin c cos b, .).
glm::vec3 AnglesZYX(const glm::mat3& q) {
    const auto r = [&](int row, int col) { return q[col][row]; };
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
    return glm::vec3(a, b, c) / kDegrees;
}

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

glm::mat4 Decompose(rvTransform3D& t, const glm::mat4& m) {
    t.matrix = m;
    t.position = glm::vec3(m[3]) + glm::mat3(m) * t.pivot;
    glm::mat3 q(1.0f);
    glm::vec3 lengths(0.0f);
    if (!IsFinite(m) || !SquareColumns(glm::mat3(m), q, lengths)) {
        t.scale = glm::vec3(glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2])));
        return glm::mat4(1.0f);
    }
    if (glm::determinant(q) < 0.0f) {
        // A mirror: q is a turn times one axis flipped. Flip back the axis
        // whose flip leaves the turn nearest none (the smallest diagonal
        // entry), so a node scaled (-1, 1, 1) reads as just that.
        int axis = 0;
        for (int k = 1; k < 3; ++k)
            if (q[k][k] < q[axis][axis]) axis = k;
        q[axis] = -q[axis];
        lengths[axis] = -lengths[axis];
    }
    t.scale = lengths;
    const glm::vec3 angles = AnglesZYX(q);
    if (std::isfinite(angles.x) && std::isfinite(angles.y) && std::isfinite(angles.z)) t.rotation = angles;
    rvTransform3D composed = t;
    Compose(composed);
    const glm::mat4 shear = glm::inverse(composed.matrix) * m;
    return IsFinite(shear) ? shear : glm::mat4(1.0f);
}

} // namespace GltfNodeTransform

void GltfFilePlacement::Read(rvTransform3D& t, const glm::mat4& m) {
    matrix = m;
    shear = GltfNodeTransform::Decompose(t, m);
    position = t.position;
    rotation = t.rotation;
    scale = t.scale;
    pivot = t.pivot;
}

void GltfFilePlacement::Compose(rvTransform3D& t) const {
    if (t.position == position && t.rotation == rotation && t.scale == scale && t.pivot == pivot) {
        t.matrix = matrix;
        return;
    }
    GltfNodeTransform::Compose(t);
    t.matrix = t.matrix * shear;
}
