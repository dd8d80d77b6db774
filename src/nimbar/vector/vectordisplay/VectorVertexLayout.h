#pragma once
// The vertex arrays and buffers of vector drawing. Every array holding
// VectorVertex data has stride 32, position (0), colour (1), flags (2, an
// integer attribute: never converted to float) and thickness (3), all
// enabled, reading `buffer`. Dots and strip pieces are drawn as the quads a
// compute pass widened them into: two triangles a quad, six corners of clip
// position, colour and brush (a vec4 each).
//
//   glCreateVertexArrays(1, &vao);  glCreateBuffers(1, &buffer);
//   SetVectorVertexLayout(vao, buffer);
//   UploadGrowing(buffer, capacity, count, sizeof(VectorVertex), vertices);
#include <glad/gl.h>

#include <cstddef>
#include <vector>

constexpr int kVectorQuadCorners = 6;                             // per quad: two triangles
constexpr size_t kVectorQuadBytes = kVectorQuadCorners * 3 * 16;  // per quad: corners of three vec4

void SetVectorVertexLayout(GLuint vertexArray, GLuint buffer);
// Quad corners from `corners`.
void SetVectorCornerLayout(GLuint vertexArray, GLuint corners);

// Uploads `count` entries of `entrySize` bytes into `buffer`: reallocated
// (dynamic) when the count exceeds `capacity`, which grows by GrownCapacity,
// updated in place otherwise. Buffers grow only.
void UploadGrowing(GLuint buffer, int& capacity, int count, size_t entrySize, const void* data);

// Draws quads of the bound vertex array in runs of kQuadsPerRun, all in one
// call. llvmpipe sends a whole run through its slow clipping path as soon as
// one vertex of it lies outside the view, at a cost that grows faster than
// the run's length; short runs keep lines that cross the border cheap. The
// first `inside` quads are known to need no clipping: they go in one draw.
class VectorQuadRuns {
public:
    static constexpr int kQuadsPerRun = 8;
    void Draw(int quads, int inside);

private:
    std::vector<GLint> firsts;
    std::vector<GLsizei> counts;
};
