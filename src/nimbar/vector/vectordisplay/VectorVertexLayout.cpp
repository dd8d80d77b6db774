/*
 * Describes the two vertex formats to the GPU, uploads into buffers that grow on demand, and draws
 * widened quads in short runs. The set-up and upload functions name their objects directly and so
 * leave the current bindings alone, while Draw relies on the vertex array and program that the
 * caller has bound.
 */
#include "nimbar/vector/vectordisplay/VectorVertexLayout.h"

#include "nimbar/vector/vectordisplay/GrownCapacity.h"
#include "nimbar/vector/vectordisplay/VectorVertex.h"

#include <algorithm>

void SetVectorVertexLayout(GLuint vertexArray, GLuint buffer) {
    if (!vertexArray) return;
    glVertexArrayVertexBuffer(vertexArray, 0, buffer, 0, sizeof(VectorVertex));
    glVertexArrayAttribFormat(vertexArray, 0, 3, GL_FLOAT, GL_FALSE, offsetof(VectorVertex, position));
    glVertexArrayAttribFormat(vertexArray, 1, 3, GL_FLOAT, GL_FALSE, offsetof(VectorVertex, color));
    glVertexArrayAttribIFormat(vertexArray, 2, 1, GL_INT, offsetof(VectorVertex, flags));
    glVertexArrayAttribFormat(vertexArray, 3, 1, GL_FLOAT, GL_FALSE, offsetof(VectorVertex, thickness));
    for (GLuint attribute = 0; attribute < 4; ++attribute) {
        glVertexArrayAttribBinding(vertexArray, attribute, 0);
        glEnableVertexArrayAttrib(vertexArray, attribute);
    }
}

void SetVectorCornerLayout(GLuint vertexArray, GLuint corners) {
    if (!vertexArray) return;
    // One corner is 288 / 6 = 48 bytes, so its three vec4 attributes start at bytes 0, 16 and 32.
    constexpr GLuint kCornerBytes = kVectorQuadBytes / kVectorQuadCorners;
    glVertexArrayVertexBuffer(vertexArray, 0, corners, 0, kCornerBytes);
    for (GLuint attribute = 0; attribute < 3; ++attribute) {
        glVertexArrayAttribFormat(vertexArray, attribute, 4, GL_FLOAT, GL_FALSE, attribute * 4 * sizeof(float));
        glVertexArrayAttribBinding(vertexArray, attribute, 0);
        glEnableVertexArrayAttrib(vertexArray, attribute);
    }
}

void UploadGrowing(GLuint buffer, int& capacity, int count, size_t entrySize, const void* data) {
    if (count <= 0 || !buffer) return;
    if (count > capacity) {
        // glNamedBufferData, not storage: the buffer grows again later.
        capacity = GrownCapacity(capacity, count);
        // Reallocating drops the old contents, so the upload below has to bring every entry still
        // needed. The capacity counts entries, not bytes.
        glNamedBufferData(buffer, static_cast<GLsizeiptr>(static_cast<size_t>(capacity) * entrySize), nullptr,
                          GL_DYNAMIC_DRAW);
    }
    glNamedBufferSubData(buffer, 0, static_cast<GLsizeiptr>(static_cast<size_t>(count) * entrySize), data);
}

void VectorQuadRuns::Draw(int quads, int inside) {
    // The inner max keeps the clamp's bounds in order when quads is negative.
    inside = std::clamp(inside, 0, std::max(quads, 0));
    if (inside > 0) glDrawArrays(GL_TRIANGLES, 0, inside * kVectorQuadCorners);
    const int rest = quads - inside;
    if (rest <= 0) return;
    // Rounded up: quads = 21 and inside = 2 leave 19, drawn as runs of 8, 8 and 3 that start at
    // quads 2, 10 and 18.
    const int runs = (rest + kQuadsPerRun - 1) / kQuadsPerRun;
    firsts.resize(static_cast<size_t>(runs));
    counts.resize(static_cast<size_t>(runs));
    for (int run = 0; run < runs; ++run) {
        const int first = inside + run * kQuadsPerRun;
        firsts[static_cast<size_t>(run)] = first * kVectorQuadCorners;
        counts[static_cast<size_t>(run)] = std::min(kQuadsPerRun, quads - first) * kVectorQuadCorners;
    }
    glMultiDrawArrays(GL_TRIANGLES, firsts.data(), counts.data(), runs);
}
