#pragma once
// The screen quads of a vector display: six vertices (x, y, z, u, v) of a
// w x h rectangle at z 10000 whose top row samples the top of a texture of
// uv extent (su, sv). Drawn with y down (origin at the top left) and seen
// from -70000 through a depth range of 0..70000: normalised depth 0.714.
//
//   std::array<float, 30> v = MakeVectorQuadVertices({w, h}, {su, sv});
#include <glad/gl.h>
#include <glm/glm.hpp>

#include <array>

constexpr float kVectorQuadZ = 10000.0f;
constexpr float kVectorScreenFar = 70000.0f;

// A quad's GL buffer and vertex array (attribute 0 xyz, attribute 1 uv, stride 20 bytes).
struct VectorDisplayQuad {
    GLuint buffer = 0;
    GLuint vertexArray = 0;
};

std::array<float, 30> MakeVectorQuadVertices(const glm::vec2& size, const glm::vec2& uvExtent);
// ortho(0, w, h, 0, 0, 70000) and the translation by -70000 along z.
glm::mat4 VectorScreenProjection(const glm::vec2& size);
glm::mat4 VectorScreenModelView();
