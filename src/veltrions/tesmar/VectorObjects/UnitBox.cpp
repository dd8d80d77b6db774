/*
 * Holds the fixed corner and face tables of a box and turns a corner number into a point between
 * two given ends.
 */
#include "veltrions/tesmar/VectorObjects/UnitBox.h"

#include <glm/vec3.hpp>

const std::array<glm::ivec3, kUnitBoxCorners> kUnitBoxCornerSides = {{
    {-1, -1, +1},
    {+1, -1, +1},
    {+1, -1, -1},
    {-1, -1, -1},
    {-1, +1, +1},
    {+1, +1, +1},
    {+1, +1, -1},
    {-1, +1, -1},
}};

// Each face runs counter-clockwise seen from outside: 0, 1, 5, 4 turns about +z.
const std::array<std::array<int, 4>, 6> kUnitBoxFaces = {{
    {0, 1, 5, 4}, // +z
    {1, 2, 6, 5}, // +x
    {2, 3, 7, 6}, // -z
    {3, 0, 4, 7}, // -x
    {4, 5, 6, 7}, // top
    {3, 2, 1, 0}, // bottom
}};

glm::vec3 UnitBoxCorner(int k, const glm::vec3& low, const glm::vec3& high) {
    const glm::ivec3& side = kUnitBoxCornerSides[static_cast<size_t>(k)];
    return {side.x < 0 ? low.x : high.x, side.y < 0 ? low.y : high.y, side.z < 0 ? low.z : high.z};
}
