/*
 * Grows a box from points or other boxes; the sphere stays as it was until UpdateSphere is called.
 */
#include "nimbar/scene3d/GltfBounds.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <cmath>

void GltfBounds::Add(const glm::vec3& point) {
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z)) return;
    min = glm::min(min, point);
    max = glm::max(max, point);
    valid = true;
}

void GltfBounds::Add(const GltfBounds& other) {
    if (!other.valid) return;
    min = glm::min(min, other.min);
    max = glm::max(max, other.max);
    valid = true;
}

void GltfBounds::UpdateSphere() {
    if (!valid) { // min and max are still inverted: nothing to surround
        centre = glm::vec3(0.0f);
        radius = 0.0f;
        return;
    }
    centre = (min + max) * 0.5f;
    // For min (0, 0, 0) and max (2, 4, 4) the diagonal is 6, so the radius is 3 around (1, 2, 2).
    radius = glm::length(max - min) * 0.5f;
}
