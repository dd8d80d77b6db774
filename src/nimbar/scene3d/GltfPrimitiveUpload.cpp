/*
 * Copies a primitive's vertex attributes and indices from the document into GL buffers and records
 * their layout in one vertex array. UploadPrimitive creates the names, then walks a table that
 * pairs each accessor with its location, buffer and flag. Draw relies on that recorded state and
 * binds nothing, so the caller binds the vertex array first. ReleasePrimitive gives the GL objects
 * back. The upload, draw and release calls need a current GL context.
 */
#include "nimbar/scene3d/GltfPrimitiveUpload.h"

#include <glad/gl.h>

#include <cstring>
#include <vector>

namespace {

using Document = platform::GltfDocument;

// One vertex attribute: the accessor slot, the location slot, its buffer and flag.
struct AttributeSlot {
    // Member pointers, so that one function can serve every attribute of any primitive.
    int Document::Primitive::*accessor;
    int GltfAttributeLocations::*location;
    GLuint GltfPrimitive::*buffer;
    bool GltfPrimitive::*flag; // null for positions
    bool integer;              // described with glVertexAttribIPointer
};

constexpr AttributeSlot kSlots[] = {
    {&Document::Primitive::position, &GltfAttributeLocations::position, &GltfPrimitive::positionBuffer, nullptr, false},
    {&Document::Primitive::normal, &GltfAttributeLocations::normal, &GltfPrimitive::normalBuffer, &GltfPrimitive::hasNormals, false},
    {&Document::Primitive::tangent, &GltfAttributeLocations::tangent, &GltfPrimitive::tangentBuffer, &GltfPrimitive::hasTangents, false},
    {&Document::Primitive::texcoord, &GltfAttributeLocations::texcoord, &GltfPrimitive::texcoordBuffer, &GltfPrimitive::hasTexCoords, false},
    {&Document::Primitive::color, &GltfAttributeLocations::color, &GltfPrimitive::colorBuffer, &GltfPrimitive::hasColors, false},
    {&Document::Primitive::joints, &GltfAttributeLocations::joints, &GltfPrimitive::jointsBuffer, &GltfPrimitive::hasJoints, true},
    {&Document::Primitive::weights, &GltfAttributeLocations::weights, &GltfPrimitive::weightsBuffer, &GltfPrimitive::hasWeights, false},
};

// An attribute the file lacks, or one without a location, leaves its buffer empty and its flag
// untouched.
void UploadAttribute(GltfPrimitive& p, const Document& document, const GltfAttributeLocations& locations,
                     const AttributeSlot& slot) {
    const int accessor = p.accessors.*slot.accessor;
    const int location = locations.*slot.location;
    const bool always = !slot.flag; // positions go up even when nothing reads them
    if (accessor < 0 || (location < 0 && !always)) return;
    const Document::Accessor& a = document.accessors[static_cast<size_t>(accessor)];
    // Bound before the pointer call below, which records whichever buffer is bound here at that
    // moment. The data starts at the accessor's first element, hence the null offset.
    glBindBuffer(GL_ARRAY_BUFFER, p.*slot.buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(a.ByteSpan()), a.data, GL_STATIC_DRAW);
    if (location >= 0) {
        const GLuint at = static_cast<GLuint>(location);
        const GLsizei stride = static_cast<GLsizei>(a.stride);
        if (slot.integer)
            glVertexAttribIPointer(at, a.componentCount, static_cast<GLenum>(a.componentType), stride, nullptr);
        else
            glVertexAttribPointer(at, a.componentCount, static_cast<GLenum>(a.componentType),
                                  a.normalized ? GL_TRUE : GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(at);
        if (slot.flag) p.*slot.flag = true;
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// GL reads indices packed: a strided view is packed first.
void UploadIndices(GltfPrimitive& p, const Document& document) {
    if (p.accessors.indices < 0) return;
    const Document::Accessor& a = document.accessors[static_cast<size_t>(p.accessors.indices)];
    const size_t size = a.ElementSize();
    std::vector<uint8_t> packed;
    const uint8_t* bytes = a.data;
    // Three 2-byte indices at stride 4 lie at bytes 0, 4 and 8 and are packed to 0, 2 and 4, 6
    // bytes in all.
    if (a.stride != size) {
        packed.resize(a.count * size);
        for (size_t e = 0; e < a.count; ++e) std::memcpy(&packed[e * size], a.data + e * a.stride, size);
        bytes = packed.data();
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, p.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(a.count * size), bytes, GL_STATIC_DRAW);
}

} // namespace

// Overwrites the names the primitive holds without deleting them, so release an uploaded primitive
// before uploading it again.
void UploadPrimitive(GltfPrimitive& p, const Document& document, const GltfAttributeLocations& locations) {
    GLuint buffers[8] = {};
    glGenBuffers(8, buffers);
    GLuint* named[] = {&p.positionBuffer, &p.normalBuffer, &p.jointsBuffer, &p.colorBuffer,
                       &p.weightsBuffer,  &p.texcoordBuffer, &p.tangentBuffer, &p.indexBuffer};
    for (size_t i = 0; i < 8; ++i) *named[i] = buffers[i];
    glGenVertexArrays(1, &p.vertexArray);
    glBindVertexArray(p.vertexArray);
    for (const AttributeSlot& slot : kSlots) UploadAttribute(p, document, locations, slot);
    UploadIndices(p, document); // the element buffer binding belongs to the vertex array
    // Unbound before the element buffer: clearing that binding while the vertex array is still
    // bound would detach the indices from it.
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void ReleasePrimitive(GltfPrimitive& p) {
    GLuint buffers[] = {p.positionBuffer, p.normalBuffer, p.jointsBuffer, p.colorBuffer,
                        p.weightsBuffer,  p.texcoordBuffer, p.tangentBuffer, p.indexBuffer};
    glDeleteBuffers(8, buffers);
    glDeleteVertexArrays(1, &p.vertexArray);
    // GL ignores name 0 when deleting, so a second release does nothing.
    p.positionBuffer = p.normalBuffer = p.jointsBuffer = p.colorBuffer = p.weightsBuffer = p.texcoordBuffer =
        p.tangentBuffer = p.indexBuffer = p.vertexArray = 0;
}

// BuildPrimitive sets indexType only for a source with indices; otherwise the vertices are drawn
// in stored order. The null is an offset into the bound element buffer.
void GltfPrimitive::Draw() const {
    if (indexType)
        glDrawElements(mode, indexCount, indexType, nullptr);
    else
        glDrawArrays(mode, 0, vertexCount);
}
