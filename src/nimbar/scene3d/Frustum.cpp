/*
 * Turns a view-projection matrix into six planes and the eight corners where they meet, then tests
 * boxes against both. The constructor must fill the planes before the corners, which are computed
 * from them. A box in object space first becomes an axis-aligned hull through TransformBox and
 * then takes the same test.
 */
#include "nimbar/scene3d/Frustum.h"

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include <algorithm>

namespace {

// The point where the three planes meet.
glm::vec3 Intersection(const glm::vec4& a, const glm::vec4& b, const glm::vec4& c) {
    const glm::vec3 na(a), nb(b), nc(c);
    const glm::vec3 bc = glm::cross(nb, nc), ca = glm::cross(nc, na), ab = glm::cross(na, nb);
    // Solves n . p = -w for the three planes by Cramer's rule; the normals must be linearly
    // independent, or the divisor is 0.
    return -(a.w * bc + b.w * ca + c.w * ab) / glm::dot(na, bc);
}

bool IsOutside(const glm::vec4& plane, const glm::vec3& min, const glm::vec3& max) {
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec3 p(corner & 1 ? max.x : min.x, corner & 2 ? max.y : min.y, corner & 4 ? max.z : min.z);
        // One corner on the plane or inside it is enough to keep the box.
        if (glm::dot(glm::vec3(plane), p) + plane.w >= 0.0f) return false;
    }
    return true;
}

} // namespace

Frustum::Frustum(const glm::mat4& m) {
    // glm is column-major: row r of the matrix is (m[0][r], m[1][r], m[2][r], m[3][r]).
    const auto row = [&m](int r) { return glm::vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
    const glm::vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    // Clip space keeps -w <= x <= w, so x + w >= 0 gives row 3 + row 0; an identity matrix yields
    // (1, 0, 0, 1), the left plane x >= -1.
    planes = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (int corner = 0; corner < 8; ++corner)
        corners[static_cast<size_t>(corner)] = Intersection(planes[corner & 1 ? Plane_Right : Plane_Left],
                                                            planes[corner & 2 ? Plane_Top : Plane_Bottom],
                                                            planes[corner & 4 ? Plane_Far : Plane_Near]);
}

bool Frustum::IsBoxVisible(const glm::vec3& min, const glm::vec3& max) const {
    for (const glm::vec4& plane : planes)
        if (IsOutside(plane, min, max)) return false;
    // A large box can straddle the planes and still miss the volume; comparing the frustum's
    // corners with the box catches such cases.
    for (int axis = 0; axis < 3; ++axis) {
        bool allAbove = true, allBelow = true;
        for (const glm::vec3& corner : corners) {
            allAbove = allAbove && corner[axis] > max[axis];
            allBelow = allBelow && corner[axis] < min[axis];
        }
        if (allAbove || allBelow) return false;
    }
    return true;
}

bool Frustum::IsTransformedBoxVisible(const glm::vec3& min, const glm::vec3& max, const glm::mat4& model) const {
    glm::vec3 low, high;
    TransformBox(min, max, model, low, high);
    return IsBoxVisible(low, high);
}

void Frustum::TransformBox(const glm::vec3& min, const glm::vec3& max, const glm::mat4& model, glm::vec3& outMin,
                           glm::vec3& outMax) {
    outMin = glm::vec3(model[3]);
    outMax = outMin;
    // Each column's contribution is smallest and largest at one end of its
    // axis: the hull of the eight moved corners, without moving each one.
    for (int axis = 0; axis < 3; ++axis) {
        // A negative entry swaps the ends: -2 over 1..3 gives -2 and -6, so -6 goes to the minimum
        // and -2 to the maximum.
        const glm::vec3 a = glm::vec3(model[axis]) * min[axis];
        const glm::vec3 b = glm::vec3(model[axis]) * max[axis];
        outMin += glm::min(a, b);
        outMax += glm::max(a, b);
    }
}
