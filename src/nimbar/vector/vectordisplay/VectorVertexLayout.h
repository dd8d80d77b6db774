#pragma once
// The VectorVertex attributes of a vertex array: stride 32, position (0),
// colour (1), flags (2, an integer attribute: never converted to float) and
// thickness (3), all enabled, reading `buffer`.
//
//   glCreateVertexArrays(1, &vao);  glCreateBuffers(1, &buffer);
//   SetVectorVertexLayout(vao, buffer);
#include <glad/gl.h>

void SetVectorVertexLayout(GLuint vertexArray, GLuint buffer);
