#include "nimbar/vector/vectordisplay/VectorVertex.h"

#include <cmath>

int TexturedQuadCounter = 0;

int32_t VectorAlphaFlags(float alpha) {
    const float a = alpha > 0.0f ? std::fmin(alpha, 1.0f) : 0.0f; // NaN fails the test
    const uint32_t code = 0xffffu - static_cast<uint32_t>(a * 65535.0f);
    return static_cast<int32_t>(code << 16);
}

float VectorVertexAlpha(int32_t flags) {
    // The shaders' arithmetic shift, then the low 16 bits of the complement.
    const int32_t code = flags >> 16;
    return static_cast<float>((0xffff - code) & 0xffff) / 65535.0f;
}

glm::vec3 TransformPoint(const glm::mat4* matrix, const glm::vec3& point) {
    if (!matrix) return point;
    return glm::vec3(*matrix * glm::vec4(point, 1.0f));
}
