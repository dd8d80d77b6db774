/*
 * Reads the S and T wrap on construction and writes them back on destruction, so guards nested on
 * one texture must end in reverse order to restore the first wrap.
 */
#include "nimbar/render/texture/ScopedEdgeClamp.h"

ScopedEdgeClamp::ScopedEdgeClamp(GLuint texture_) : texture(texture_) {
    if (!texture) return;
    glGetTextureParameteriv(texture, GL_TEXTURE_WRAP_S, &wrapS);
    glGetTextureParameteriv(texture, GL_TEXTURE_WRAP_T, &wrapT);
    glTextureParameteri(texture, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTextureParameteri(texture, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

ScopedEdgeClamp::~ScopedEdgeClamp() {
    if (!texture) return;
    glTextureParameteri(texture, GL_TEXTURE_WRAP_S, wrapS);
    glTextureParameteri(texture, GL_TEXTURE_WRAP_T, wrapT);
}
