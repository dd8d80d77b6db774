#pragma once
// A vertex buffer of float attributes, each of two floats, interleaved.
//
//   auto buffer = std::make_unique<VertexBuffer>(GL_ARRAY_BUFFER, GL_STATIC_DRAW);
//   buffer->UploadQuad();      // the full-screen quad, 6 vertices x (x, y, u, v)
//   buffer->AddAttribute(0);   // position
//   buffer->AddAttribute(1);   // texture coordinates: stride 16, 6 vertices
//   vertexArray.AddBuffer(std::move(buffer));
//
// When GL gives no buffer name the buffer stays empty: no attributes, no
// binding, nothing drawn.
#include "nimbar/render/gl/GenericBuffer.h"

#include <array>
#include <cstdint>
#include <vector>

class VertexBuffer : public GenericBuffer {
public:
    struct Attribute {
        uint32_t index = 0;      // vertex attribute location
        uint32_t components = 0;
        uint32_t offset = 0;     // bytes into the vertex
        uint8_t normalized = 0;
    };

    // The full-screen quad: two counter-clockwise triangles over clip space,
    // each vertex x, y, u, v (left-top, left-bottom, right-bottom, left-top,
    // right-bottom, right-top).
    static constexpr std::array<float, 24> kQuadVertices = {
        -1.0f, 1.0f, 0.0f, 1.0f, -1.0f, -1.0f, 0.0f, 0.0f, 1.0f, -1.0f, 1.0f, 0.0f,
        -1.0f, 1.0f, 0.0f, 1.0f, 1.0f,  -1.0f, 1.0f, 0.0f, 1.0f, 1.0f,  1.0f, 1.0f};

    using GenericBuffer::GenericBuffer;
    ~VertexBuffer() override;

    void Release() override; // also empties the attributes
    void Bind() override;    // binds and enables every attribute
    void Unbind() override;  // disables every attribute and unbinds

    // (Re)creates the GL buffer with kQuadVertices; earlier attributes are
    // gone afterwards. The buffer stays bound.
    void UploadQuad();
    // Appends a two-float attribute at the current stride.
    void AddAttribute(uint32_t index);
    // Points every attribute at this buffer in the bound vertex array.
    void SetAttributePointers() const;

    const std::vector<Attribute>& GetAttributes() const { return attributes; }
    uint32_t GetStride() const { return stride; }
    uint32_t GetVertexCount() const { return vertexCount; }

private:
    std::vector<Attribute> attributes;
    uint32_t stride = 0; // bytes per vertex
    uint32_t vertexCount = 0;
};
