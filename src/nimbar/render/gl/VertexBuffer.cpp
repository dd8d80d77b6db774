/*
 * Fills a GL buffer with the full-screen quad and records how its floats split into attributes.
 * UploadQuad must come before AddAttribute, which needs the GL name and the size set there. Bind
 * and Unbind touch attribute state only under a bound vertex array; SetAttributePointers leaves
 * that check to its caller.
 */
#include "nimbar/render/gl/VertexBuffer.h"

#include <glad/gl.h>

#include <cstdint>

namespace {

// Core profiles have no default vertex array: attribute pointers and switches
// need one bound, and touching them without one is an error.
bool VertexArrayBound() {
    GLint bound = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
    return bound != 0;
}

} // namespace

VertexBuffer::~VertexBuffer() {
    if (name) {
        Unbind();
        DeleteGlBuffer();
    }
    attributes.clear();
    stride = 0;
}

void VertexBuffer::Release() {
    // Goes before the clear, since Unbind walks the attributes to disable them.
    Unbind();
    DeleteGlBuffer();
    attributes.clear();
    stride = 0;
    vertexCount = 0;
}

void VertexBuffer::Bind() {
    if (!name) return;
    glBindBuffer(target, name);
    if (VertexArrayBound()) SetAttributePointers();
}

void VertexBuffer::Unbind() {
    if (!attributes.empty() && VertexArrayBound())
        for (const Attribute& a : attributes) glDisableVertexAttribArray(a.index);
    glBindBuffer(target, 0);
}

void VertexBuffer::SetAttributePointers() const {
    for (const Attribute& a : attributes) {
        glVertexAttribPointer(a.index, static_cast<GLint>(a.components), GL_FLOAT, a.normalized ? GL_TRUE : GL_FALSE,
                              static_cast<GLsizei>(stride), reinterpret_cast<const void*>(uintptr_t{a.offset}));
        glEnableVertexAttribArray(a.index);
    }
}

void VertexBuffer::UploadQuad() {
    if (name) Release();
    glGenBuffers(1, &name);
    if (!name) return;
    size = static_cast<uint32_t>(kQuadVertices.size());
    glBindBuffer(target, name);
    glBufferData(target, sizeof kQuadVertices, kQuadVertices.data(), usage);
}

void VertexBuffer::AddAttribute(uint32_t index) {
    if (!name) return;
    constexpr uint32_t kComponents = 2;
    // The stride so far is the new offset: the first call gives offset 0, stride 8 and 12
    // vertices, the second offset 8, stride 16 and 6.
    attributes.push_back({index, kComponents, stride, 0});
    stride += kComponents * sizeof(float);
    vertexCount = size * sizeof(float) / stride;
}
