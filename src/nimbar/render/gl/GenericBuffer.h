#pragma once
// A GL buffer object: target, usage, name and the number of floats stored.
//
//   buffer.Bind();  ... glBufferData ...  buffer.Unbind();
//   buffer.Release(); // while the context exists
//
// Created empty (name 0); VertexBuffer::UploadQuad gives it a GL buffer.
// Main thread, context current.
#include <cstdint>

class GenericBuffer {
public:
    GenericBuffer(uint32_t target, uint32_t usage) : target(target), usage(usage) {}
    // Unbinds and deletes the GL buffer when there is one.
    virtual ~GenericBuffer();
    GenericBuffer(const GenericBuffer&) = delete;
    GenericBuffer& operator=(const GenericBuffer&) = delete;

    virtual void Release(); // unbind, delete, name and size 0
    virtual void Bind();
    virtual void Unbind();

    // Drops the GL name without deleting it: for holders destroyed at process
    // exit, after the context that owned the buffer is gone.
    void ForgetGlObject();

    uint32_t GetTarget() const { return target; }
    uint32_t GetName() const { return name; }
    uint32_t GetSize() const { return size; }

protected:
    void DeleteGlBuffer(); // when there is one; name and size 0

    uint32_t target;
    uint32_t usage;
    uint32_t name = 0;
    uint32_t size = 0; // floats stored
};
