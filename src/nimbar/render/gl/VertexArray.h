#pragma once
// A vertex array object with the buffers it owns.
//
//   VertexArray quad;
//   quad.AddBuffer(std::move(vertexBuffer)); // attributes already added
//   quad.Build();                            // once, after the buffers are in
//   quad.DrawTriangles(6);
//   quad.Release();                          // while the context exists; can take new buffers
//
// When GL gives no name, Build records nothing and draws draw nothing.
#include "nimbar/render/gl/GenericBuffer.h"
#include "nimbar/render/gl/VertexBuffer.h"

#include <cstdint>
#include <memory>
#include <vector>

class VertexArray {
public:
    VertexArray() = default;
    ~VertexArray(); // deletes what GL objects are left
    VertexArray(const VertexArray&) = delete;
    VertexArray& operator=(const VertexArray&) = delete;

    void AddBuffer(std::unique_ptr<VertexBuffer> buffer);
    void Build();
    // Deletes the VAO and every buffer it owns; the list is empty afterwards.
    void Release();
    // Draws `vertexCount` vertices as triangles (the index buffer's indices when it has one).
    void DrawTriangles(int vertexCount) const;

    // Drops every GL name without deleting it, so that destruction frees
    // memory only: for holders destroyed at process exit, after the context is gone.
    void ForgetGlObjects();

    uint32_t GetName() const { return vao; }
    size_t GetBufferCount() const { return vertexBuffers.size(); }
    VertexBuffer* GetVertexBuffer(size_t i) const { return i < vertexBuffers.size() ? vertexBuffers[i].get() : nullptr; }
    bool HasIndexBuffer() const { return indexBuffer != nullptr; }

private:
    uint32_t vao = 0;
    std::unique_ptr<GenericBuffer> indexBuffer; // optional
    std::vector<std::unique_ptr<VertexBuffer>> vertexBuffers;
};
