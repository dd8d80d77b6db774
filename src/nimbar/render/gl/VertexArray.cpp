#include "nimbar/render/gl/VertexArray.h"

#include <glad/gl.h>

VertexArray::~VertexArray() {
    if (vao) glDeleteVertexArrays(1, &vao);
    // The buffers delete their own GL objects, if they still have any.
}

void VertexArray::AddBuffer(std::unique_ptr<VertexBuffer> buffer) {
    if (buffer) vertexBuffers.push_back(std::move(buffer));
}

void VertexArray::Build() {
    if (vertexBuffers.empty()) return;
    glGenVertexArrays(1, &vao);
    if (!vao) return;
    glBindVertexArray(vao);
    for (const auto& buffer : vertexBuffers) {
        if (!buffer->GetName()) continue;
        glBindBuffer(buffer->GetTarget(), buffer->GetName());
        buffer->SetAttributePointers();
    }
    if (indexBuffer) indexBuffer->Bind();
    glBindVertexArray(0);
    // Unbinding after the VAO is closed leaves its recorded state alone.
    for (const auto& buffer : vertexBuffers) buffer->Unbind();
    if (indexBuffer) indexBuffer->Unbind();
}

void VertexArray::Release() {
    if (vao) glDeleteVertexArrays(1, &vao);
    vao = 0;
    for (const auto& buffer : vertexBuffers) buffer->Release();
    vertexBuffers.clear();
    // Most arrays have no index buffer at all.
    if (indexBuffer) indexBuffer->Release();
    indexBuffer.reset();
}

void VertexArray::DrawTriangles(int vertexCount) const {
    if (!vao) return;
    glBindVertexArray(vao);
    if (indexBuffer)
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indexBuffer->GetSize()), GL_UNSIGNED_INT, nullptr);
    else
        glDrawArrays(GL_TRIANGLES, 0, vertexCount);
    glBindVertexArray(0);
}

void VertexArray::ForgetGlObjects() {
    vao = 0;
    for (const auto& buffer : vertexBuffers) buffer->ForgetGlObject();
    if (indexBuffer) indexBuffer->ForgetGlObject();
}
