#pragma once
// An axis-aligned box with its bounding sphere, for primitives, meshes and
// whole models. It starts inverted (min at the largest float, max at the
// lowest) and not valid; each point or box added widens it and makes it valid.
//
//   GltfBounds b;
//   b.Add(p0);  b.Add(p1);  b.UpdateSphere();   // centre and radius from min and max
#include <glm/vec3.hpp>

#include <cfloat>

struct GltfBounds {
    // Non-finite points are ignored: one infinite vertex must not widen a box forever.
    void Add(const glm::vec3& point);
    void Add(const GltfBounds& other); // nothing when `other` is not valid
    // centre = (min + max) / 2, radius = half the diagonal; both 0 while not valid.
    void UpdateSphere();

    glm::vec3 min{FLT_MAX};
    glm::vec3 max{-FLT_MAX};
    bool valid = false;
    glm::vec3 centre{0.0f};
    float radius = 0.0f;
};
