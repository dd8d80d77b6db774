/*
 * Keeps two meshes at file scope, a cube and a quad, and builds each on its first draw. A nonzero
 * vertex array name marks a mesh as built; Release sets it back to zero, so a later draw builds
 * the mesh again. The draw functions set neither program nor framebuffer, and they leave vertex
 * array 0 bound.
 */
#include "nimbar/render/texture/CaptureGeometry.h"

#include <glad/gl.h>
#include <glm/gtc/matrix_transform.hpp>

namespace {

constexpr float kCubeCorners[] = {-1, -1, -1, 1, -1, -1, 1, 1, -1, -1, 1, -1,
                                  -1, -1, 1,  1, -1, 1,  1, 1, 1,  -1, 1, 1};
// Corners 0 to 3 lie at z = -1 and 4 to 7 at z = +1. Each triangle runs counterclockwise as seen
// from the centre, where the capture cameras stand.
constexpr GLuint kCubeIndices[36] = {0, 1, 2, 2, 3, 0,  // -Z
                                     4, 6, 5, 6, 4, 7,  // +Z
                                     0, 3, 7, 7, 4, 0,  // -X
                                     1, 5, 6, 6, 2, 1,  // +X
                                     0, 4, 5, 5, 1, 0,  // -Y
                                     3, 2, 6, 6, 7, 3}; // +Y
// Five floats per vertex: x, y, z, u, v. The order is top left, bottom left, top right, bottom
// right, as a triangle strip needs.
constexpr float kQuadVertices[] = {-1, 1, 0, 0, 1, -1, -1, 0, 0, 0, 1, 1, 0, 1, 1, 1, -1, 0, 1, 0};

// A vertex array with its vertex and (optional) index buffer.
struct Mesh {
    GLuint vao = 0, vertices = 0, indices = 0;

    // GL ignores the name 0 when deleting, so the quad, which has no index buffer, needs no
    // special case.
    void Release() {
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(1, &vertices);
        glDeleteBuffers(1, &indices);
        *this = {};
    }
};

Mesh cube, quad;

GLuint MakeBuffer(const void* data, GLsizeiptr size) {
    GLuint buffer = 0;
    glCreateBuffers(1, &buffer);
    // Flags of 0 make the storage immutable and closed to later updates from the CPU, so the data
    // must be complete here.
    glNamedBufferStorage(buffer, size, data, 0);
    return buffer;
}

void AddAttribute(GLuint vao, GLuint index, GLint size, GLuint offset) {
    glEnableVertexArrayAttrib(vao, index);
    glVertexArrayAttribFormat(vao, index, size, GL_FLOAT, GL_FALSE, offset);
    glVertexArrayAttribBinding(vao, index, 0);
}

void BuildCube() {
    glCreateVertexArrays(1, &cube.vao);
    cube.vertices = MakeBuffer(kCubeCorners, sizeof(kCubeCorners));
    cube.indices = MakeBuffer(kCubeIndices, sizeof(kCubeIndices));
    glVertexArrayVertexBuffer(cube.vao, 0, cube.vertices, 0, 3 * sizeof(float));
    // The vertex array remembers the index buffer, so the nullptr in DrawUnitCube means offset 0
    // in it.
    glVertexArrayElementBuffer(cube.vao, cube.indices);
    AddAttribute(cube.vao, 0, 3, 0);
}

void BuildQuad() {
    glCreateVertexArrays(1, &quad.vao);
    quad.vertices = MakeBuffer(kQuadVertices, sizeof(kQuadVertices));
    glVertexArrayVertexBuffer(quad.vao, 0, quad.vertices, 0, 5 * sizeof(float));
    AddAttribute(quad.vao, 0, 3, 0);
    AddAttribute(quad.vao, 1, 2, 3 * sizeof(float));
}

} // namespace

const glm::mat4& CaptureProjection() {
    // The cube's faces are 1 away from the camera and its corners about 1.73, well inside the 0.1
    // to 10 depth range.
    static const glm::mat4 projection = glm::perspective(1.5707964f, 1.0f, 0.1f, 10.0f);
    return projection;
}

const std::array<glm::mat4, 6>& CaptureViews() {
    static const glm::vec3 origin(0.0f);
    // The up vector must not be parallel to the view direction, so the two views along Y take
    // theirs from the Z axis.
    static const std::array<glm::mat4, 6> views = {
        glm::lookAt(origin, {1, 0, 0}, {0, -1, 0}), glm::lookAt(origin, {-1, 0, 0}, {0, -1, 0}),
        glm::lookAt(origin, {0, 1, 0}, {0, 0, 1}),  glm::lookAt(origin, {0, -1, 0}, {0, 0, -1}),
        glm::lookAt(origin, {0, 0, 1}, {0, -1, 0}), glm::lookAt(origin, {0, 0, -1}, {0, -1, 0})};
    return views;
}

void DrawUnitCube() {
    if (!cube.vao) BuildCube();
    glBindVertexArray(cube.vao);
    // The 36 counts indices: two triangles for each of the six faces.
    glDrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
}

void DrawBrdfQuad() {
    if (!quad.vao) BuildQuad();
    glBindVertexArray(quad.vao);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
}

void ReleaseCaptureGeometry() {
    cube.Release();
    quad.Release();
}
