/*
 * Builds the two triangles of a screen quad and the matrices that place them; the projection and
 * the model view share kVectorScreenFar and work only as a pair.
 */
#include "nimbar/vector/vectordisplay/VectorScreenQuad.h"

#include <glm/gtc/matrix_transform.hpp>

std::array<float, 30> MakeVectorQuadVertices(const glm::vec2& size, const glm::vec2& uv) {
    const float w = size.x, h = size.y, z = kVectorQuadZ;
    return {0, 0, z, 0,    uv.y, w, h, z, uv.x, 0,    w, 0, z, uv.x, uv.y,
            0, 0, z, 0,    uv.y, 0, h, z, 0,    0,    w, h, z, uv.x, 0};
}

glm::mat4 VectorScreenProjection(const glm::vec2& size) {
    return glm::ortho(0.0f, size.x, size.y, 0.0f, 0.0f, kVectorScreenFar);
}

// The quad's z of 10000 becomes -60000 here, which is 60000 / 70000 of the way through the
// projection's depth range; without the shift it would lie behind the viewer and be clipped.
glm::mat4 VectorScreenModelView() { return glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, -kVectorScreenFar)); }
