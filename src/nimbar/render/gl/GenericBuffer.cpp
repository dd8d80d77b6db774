#include "nimbar/render/gl/GenericBuffer.h"

#include <glad/gl.h>

GenericBuffer::~GenericBuffer() {
    if (!name) return; // nothing of GL to touch (and maybe no context any more)
    glBindBuffer(target, 0);
    DeleteGlBuffer();
}

void GenericBuffer::Release() {
    Unbind();
    DeleteGlBuffer();
}

void GenericBuffer::Bind() { glBindBuffer(target, name); }

void GenericBuffer::Unbind() { glBindBuffer(target, 0); }

void GenericBuffer::ForgetGlObject() {
    name = 0;
    size = 0;
}

void GenericBuffer::DeleteGlBuffer() {
    if (name) glDeleteBuffers(1, &name);
    name = 0;
    size = 0;
}
