#pragma once
// The vertex of all vector drawing, uploaded to the GPU as it is (32 bytes,
// the shaders' point_t), its flag bits, and the setup kept beside each
// textured triangle.
//
//   VectorVertex v;                          // origin, white, opaque, thickness 0.5
//   v.flags = VectorAlphaFlags(0.5f);        // half transparent
//   glm::vec3 p = TransformPoint(&matrix, {1, 2, 3});
#include <glm/glm.hpp>

#include <cstdint>

struct VectorVertex {
    glm::vec3 position{0.0f, 0.0f, 0.0f}; // attribute 0 inPosition
    glm::vec3 color{1.0f, 1.0f, 1.0f};    // attribute 1 inColor
    int32_t flags = 0;                    // attribute 2 inFlags, an integer attribute
    float thickness = 0.5f;               // attribute 3 inThickness
};
static_assert(sizeof(VectorVertex) == 32, "the GPU layout of every vector draw");

// Flag bits, named as the display's shaders name them.
constexpr int32_t PTF_LINE_STRIPSTART = 1;       // strip start marker
constexpr int32_t PTF_LINE_STRIPEND = 2;         // strip end marker
constexpr int32_t PTF_TRIANGLE_DISCARDLINE = 4;  // on triangle vertex k: no wire edge k -> k+1
constexpr int32_t PTF_TEXTURE_MAPPING = 24;      // either bit: coordinates in the upper bytes
constexpr int32_t PTF_TEXTURE_MAPPING3D = 16;    // a direction instead of 2D coordinates
constexpr int32_t PTF_COLOR_BACK = 32;           // the fill takes the vertex colour, not the black colour
constexpr int32_t PTF_BILLBOARD_PROJ = 64;       // the line shader's name of bit 6
constexpr int32_t PTF_PROJECTED_ON_PLAN = 64;    // a dot lying in the projection plane

// Bits 16..31 of an unmapped vertex: 65535 - alpha x 65535, so plain flags are
// opaque. Alpha is clamped to 0..1; NaN counts as 0.
int32_t VectorAlphaFlags(float alpha);
// The alpha the shaders decode from a flag word: (65535 - code) / 65535.
float VectorVertexAlpha(int32_t flags);

// One per textured triangle, never uploaded.
struct VectorTextureSetup {
    int batchKey = 0;      // equal keys in a row are drawn in one call, with the first one's textures
    uint32_t texture = 0;  // GL name; 0 draws the run untextured
    int secondTexture = 0; // 0 none, -1 the first texture packs a material, else a GL name (normal, occlusion, specular)
    glm::vec4 uvSetup{0.0f, 0.0f, 1.0f, 1.0f};       // offset x, y; scale x, y
    glm::vec4 materialSetup{1.0f, 1.0f, 1.0f, 1.0f}; // diffuse, specular, bump, blend of the material colour
};

// The batch key of the next textured quad: callers take its value for the
// quad's setup and then add 1.
extern int TexturedQuadCounter;

// The x, y, z of matrix x (point, 1), without division by w; the point itself without a matrix.
glm::vec3 TransformPoint(const glm::mat4* matrix, const glm::vec3& point);
