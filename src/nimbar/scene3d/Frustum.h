#pragma once
// The camera's viewing volume as six planes and eight corners, for culling
// boxes before they are drawn.
//
//   Frustum frustum(camera.projection * camera.view);
//   if (frustum.IsBoxVisible(min, max)) ... draw ...
//   if (frustum.IsTransformedBoxVisible(min, max, model)) ... // a box in an object's own space
//
// Planes are (normal xyz, offset w), not normalised, in the order left,
// right, bottom, top, near, far; a point p is inside a plane when
// n . p + w >= 0. Corners are the points where three planes meet (one of
// left/right, one of bottom/top, one of near/far). The tests are
// conservative: a box they call invisible is outside, one they call visible
// may still be.
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>

class Frustum {
public:
    enum Plane : int { Plane_Left, Plane_Right, Plane_Bottom, Plane_Top, Plane_Near, Plane_Far, Plane_Count };

    explicit Frustum(const glm::mat4& viewProjection);

    // False when all eight corners of the box lie outside one plane, or all
    // eight corners of the frustum lie beyond the box on one axis.
    bool IsBoxVisible(const glm::vec3& min, const glm::vec3& max) const;
    // The box of an object's own space placed by `model`: the axis-aligned
    // hull of its eight corners moved by the whole matrix (rotation and
    // scale too), tested as above.
    bool IsTransformedBoxVisible(const glm::vec3& min, const glm::vec3& max, const glm::mat4& model) const;

    // The axis-aligned hull of the eight corners of min..max moved by `model`.
    static void TransformBox(const glm::vec3& min, const glm::vec3& max, const glm::mat4& model, glm::vec3& outMin,
                             glm::vec3& outMax);

    std::array<glm::vec4, Plane_Count> planes;
    std::array<glm::vec3, 8> corners; // index bits: 1 right, 2 top, 4 far
};
