#include "nimbar/vector/vectordisplay/VectorVertexLayout.h"

#include "nimbar/vector/vectordisplay/VectorVertex.h"

#include <cstddef>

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
