#include "nimbar/effects/basic/fxBasicShader3d.h"

namespace {

constexpr float L = -10.0f; // the cube's low side
constexpr float H = 10.0f;  // its high side

} // namespace

// Twelve triangles, two per face.
const std::array<float, fxBasicShader3d::kCubeVertexCount * 3> fxBasicShader3d::kCubeVertices = {
    L, L, L, L, L, H, L, H, H, //
    H, H, L, L, L, L, L, H, L, //
    H, L, H, L, L, L, H, L, L, //
    H, H, L, H, L, L, L, L, L, //
    L, L, L, L, H, H, L, H, L, //
    H, L, H, L, L, H, L, L, L, //
    L, H, H, L, L, H, H, L, H, //
    H, H, H, H, L, L, H, H, L, //
    H, L, L, H, H, H, H, L, H, //
    H, H, H, H, H, L, L, H, L, //
    H, H, H, L, H, L, L, H, H, //
    H, H, H, L, H, H, H, L, H, //
};

fxBasicShader3d::~fxBasicShader3d() { DeleteBuffers(); }

// The names are made at the first update after each start, so that a start
// touches no GL (the effect classes all start without a context in the unit tests).
void fxBasicShader3d::CreateBuffers() {
    glGenBuffers(1, &vertexBuffer);
    glGenVertexArrays(1, &vertexArray);
}

void fxBasicShader3d::OnKillDemo() { DeleteBuffers(); }

// Names of 0 are never handed to GL: an effect that never started (no GL context needed) deletes nothing.
void fxBasicShader3d::DeleteBuffers() {
    if (vertexArray) glDeleteVertexArrays(1, &vertexArray);
    if (vertexBuffer) glDeleteBuffers(1, &vertexBuffer);
    vertexArray = vertexBuffer = 0;
}

void fxBasicShader3d::OnUpdate() {
    if (!vertexArray) CreateBuffers();
    program.Begin();
    glBindVertexArray(vertexArray);
    glEnableVertexAttribArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(kCubeVertices), kCubeVertices.data(), GL_STATIC_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glDrawArrays(GL_TRIANGLES, 0, kCubeVertexCount);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisableVertexAttribArray(0);
    program.End();
}
