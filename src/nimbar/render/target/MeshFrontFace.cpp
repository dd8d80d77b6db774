/*
 * Keeps GL's winding in a cached copy, so nothing else may call glFrontFace while a scope lives.
 */
#include "nimbar/render/target/MeshFrontFace.h"

#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

MeshFrontFace::MeshFrontFace() {
    GLint face = GL_CCW;
    glGetIntegerv(GL_FRONT_FACE, &face);
    found = static_cast<GLenum>(face);
    current = found;
}

MeshFrontFace::~MeshFrontFace() {
    if (current != found) glFrontFace(found);
}

void MeshFrontFace::Follow(const glm::mat4& model) {
    const GLenum wanted = Mirrors(model) ? GL_CW : GL_CCW;
    if (wanted == current) return;
    glFrontFace(wanted);
    current = wanted;
}

// Two mirrored axes cancel out: scale (-1, -1, 1) has determinant 1, so Follow picks GL_CCW.
bool MeshFrontFace::Mirrors(const glm::mat4& model) { return glm::determinant(glm::mat3(model)) < 0.0f; }
