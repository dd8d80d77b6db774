#pragma once
// The geometry and cameras the image-based lighting passes render with: a
// unit cube seen from its centre through six 90-degree cameras, one per cube
// face (+X, -X, +Y, -Y, +Z, -Z), and a full-screen quad for the BRDF map.
//
//   DrawUnitCube();               // built on first use
//   DrawBrdfQuad();
//   ReleaseCaptureGeometry();     // shutdown, while the context exists; rebuilt on next use
#include <glm/mat4x4.hpp>

#include <array>

// Vertical field of view 90 degrees, aspect 1, near 0.1, far 10.
const glm::mat4& CaptureProjection();
// Look-at matrices from the origin, one per cube face in GL's face order.
const std::array<glm::mat4, 6>& CaptureViews();

// 36 indexed triangles over the corners (+-1, +-1, +-1); attribute 0 the position.
void DrawUnitCube();
// A triangle strip of four vertices (-1..1, -1..1, 0); attribute 0 the
// position, attribute 1 the texture coordinates 0..1.
void DrawBrdfQuad();
void ReleaseCaptureGeometry();
