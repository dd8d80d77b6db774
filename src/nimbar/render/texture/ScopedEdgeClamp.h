#pragma once
// Samples a 2D texture clamped to its edges while alive, whatever wrap it was
// made with, and puts its wrap back after. A picture shown once, magnified
// with linear filtering, would otherwise mix the opposite edge into its last
// column and row when its texture repeats (render buffers repeat by default).
//
//   {
//       ScopedEdgeClamp clamp(texture);   // 0: nothing
//       glDrawArrays(...);
//   }
#include <glad/gl.h>

class ScopedEdgeClamp {
public:
    explicit ScopedEdgeClamp(GLuint texture);
    ~ScopedEdgeClamp();
    ScopedEdgeClamp(const ScopedEdgeClamp&) = delete;
    ScopedEdgeClamp& operator=(const ScopedEdgeClamp&) = delete;

private:
    GLuint texture;
    GLint wrapS = GL_CLAMP_TO_EDGE;
    GLint wrapT = GL_CLAMP_TO_EDGE;
};
