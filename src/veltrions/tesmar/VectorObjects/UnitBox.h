#pragma once
// The box the box-shaped vector objects share: eight numbered corners and
// six faces in one drawing order. Each object gives the box its own extent
// (the glenz polyhedron +-1, a level bar +-1 in x and z and 0..1 in y, a cube
// of the cube grid +-0.5).
//
//   for (int k = 0; k < kUnitBoxCorners; ++k) corner[k] = UnitBoxCorner(k, {-1, 0, -1}, {1, 1, 1});
//   for (const auto& face : kUnitBoxFaces) display.AddQuad(v[face[0]], v[face[1]], v[face[2]], v[face[3]]);
//
//   corner  0 1 2 3 4 5 6 7
//   x       - + + - - + + -
//   y       - - - - + + + +
//   z       + + - - + + - -
#include <glm/vec3.hpp>

#include <array>

constexpr int kUnitBoxCorners = 8;

// Each corner's side per axis: -1 the low end, +1 the high end.
extern const std::array<glm::ivec3, kUnitBoxCorners> kUnitBoxCornerSides;

// +z, +x, -z, -x, top, bottom; each face's corners in the order its quad takes them.
extern const std::array<std::array<int, 4>, 6> kUnitBoxFaces;

// Corner k of the box from `low` to `high`.
glm::vec3 UnitBoxCorner(int k, const glm::vec3& low, const glm::vec3& high);
