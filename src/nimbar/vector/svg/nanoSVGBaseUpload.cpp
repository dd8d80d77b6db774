// The GPU objects of the cache layers: the last step of opening, and the only
// one that needs GL.
#include "nimbar/vector/svg/nanoSVGBase.h"

#include <glad/gl.h>

void nanoSVGBase::UploadFillBuffers() {
    for (const std::unique_ptr<SvgLayerRecord>& record : layers) {
        if (!record->cache || record->indexCount == 0 || record->vertexArray != 0) continue;
        const bool shortIndices = record->indexType == GL_UNSIGNED_SHORT;
        const void* indices = shortIndices ? static_cast<const void*>(record->indices16.data())
                                           : static_cast<const void*>(record->indices32.data());
        const GLsizeiptr indexBytes =
            static_cast<GLsizeiptr>(record->indexCount) * (shortIndices ? sizeof(uint16_t) : sizeof(uint32_t));
        GLuint names[2] = {};
        glGenBuffers(2, names);
        GLuint vertexArray = 0;
        glGenVertexArrays(1, &vertexArray);
        glBindVertexArray(vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, names[0]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(record->vertices.size() * sizeof(float)),
                     record->vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, names[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, indexBytes, indices, GL_STATIC_DRAW);
        // The vertex array keeps its index buffer; unbinding it first keeps the binding.
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        record->vertexBuffer = names[0];
        record->indexBuffer = names[1];
        record->vertexArray = vertexArray;
    }
}

void nanoSVGBase::ReleaseFillBuffers() {
    for (const std::unique_ptr<SvgLayerRecord>& record : layers) {
        // Names are only non-zero after an upload, so nothing here runs without GL.
        if (record->vertexArray) glDeleteVertexArrays(1, &record->vertexArray);
        if (record->vertexBuffer) glDeleteBuffers(1, &record->vertexBuffer);
        if (record->indexBuffer) glDeleteBuffers(1, &record->indexBuffer);
        record->vertexArray = record->vertexBuffer = record->indexBuffer = 0;
    }
}
