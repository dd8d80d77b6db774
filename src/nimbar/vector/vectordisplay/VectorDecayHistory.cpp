#include "nimbar/vector/vectordisplay/VectorDecayHistory.h"

#include "nimbar/vector/vectordisplay/VectorVertexLayout.h"

#include <cmath>

float ClampDecaySteps(float steps) {
    if (!(steps >= 1.0f)) return 1.0f; // NaN too
    return steps > 32.0f ? 32.0f : steps;
}

float DecayAlpha(int age, float steps, float initial, float final, float ramp) {
    if (age == 0) return 1.0f;
    const float x = age == 1 ? 0.0f : static_cast<float>(age - 1) / (steps - 2.0f);
    return initial + (final - initial) * std::pow(x, ramp); // pow(0, 0) is 1
}

void CollectStripWindows(std::span<const VectorVertex> strips, std::vector<uint32_t>& indices) {
    indices.clear();
    // The low byte without the mapping bits, as the line shader reads it.
    const auto marks = [&strips](size_t i) { return strips[i].flags & 0xff & ~PTF_TEXTURE_MAPPING; };
    for (size_t i = 0; i + 3 < strips.size(); ++i) {
        if (((marks(i) | marks(i + 1)) & PTF_LINE_STRIPEND) || ((marks(i + 2) | marks(i + 3)) & PTF_LINE_STRIPSTART))
            continue;
        for (uint32_t k = 0; k < 4; ++k) indices.push_back(static_cast<uint32_t>(i) + k);
    }
}

VectorDecayHistory::VectorDecayHistory() { cameras.fill(glm::mat4(1.0f)); }

VectorDecayHistory::~VectorDecayHistory() { Release(); }

void VectorDecayHistory::Clear() {
    Release();
    Reset(-1);
    for (auto& slot : slots) {
        for (SlotBuffer& kind : slot) {
            glCreateBuffers(1, &kind.buffer);
            glCreateVertexArrays(1, &kind.vertexArray);
            SetVectorVertexLayout(kind.vertexArray, kind.buffer);
        }
        SlotBuffer& strips = slot[VectorHistory_Strips];
        glCreateBuffers(1, &strips.windows);
        glVertexArrayElementBuffer(strips.vertexArray, strips.windows);
    }
    ready = true;
}

void VectorDecayHistory::Reset(int newGeneration) {
    generation = newGeneration;
    totals.fill(0);
    for (auto& slot : slots) {
        for (SlotBuffer& kind : slot) kind.count = kind.capacity = kind.windowIndices = kind.windowCapacity = 0;
    }
}

void VectorDecayHistory::Release() {
    ready = false;
    for (auto& slot : slots) {
        for (SlotBuffer& kind : slot) {
            if (kind.vertexArray) glDeleteVertexArrays(1, &kind.vertexArray);
            if (kind.buffer) glDeleteBuffers(1, &kind.buffer);
            if (kind.windows) glDeleteBuffers(1, &kind.windows);
            kind = {};
        }
    }
    totals.fill(0);
}

void VectorDecayHistory::ForgetSlot(int index) {
    for (int k = 0; k < VectorHistory_KindCount; ++k) {
        SlotBuffer& kind = slots[static_cast<size_t>(index)][static_cast<size_t>(k)];
        totals[static_cast<size_t>(k)] -= kind.count;
        kind.count = kind.windowIndices = 0;
    }
}

void VectorDecayHistory::Upload(int index, int kind, const void* data, int count, int entrySize) {
    SlotBuffer& slot = slots[static_cast<size_t>(index)][static_cast<size_t>(kind)];
    totals[static_cast<size_t>(kind)] += count;
    slot.count = count;
    if (count <= 0 || !slot.buffer) return;
    const GLsizeiptr bytes = static_cast<GLsizeiptr>(count) * entrySize;
    if (count > slot.capacity) {
        // glNamedBufferData, not storage: the buffer grows again later.
        glNamedBufferData(slot.buffer, bytes, data, GL_DYNAMIC_DRAW);
        slot.capacity = count;
    } else {
        glNamedBufferSubData(slot.buffer, 0, bytes, data);
    }
}

void VectorDecayHistory::UploadWindows(int index, const std::vector<uint32_t>& indices) {
    SlotBuffer& slot = slots[static_cast<size_t>(index)][VectorHistory_Strips];
    slot.windowIndices = static_cast<int>(indices.size());
    if (indices.empty() || !slot.windows) return;
    const GLsizeiptr bytes = static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t));
    if (slot.windowIndices > slot.windowCapacity) {
        glNamedBufferData(slot.windows, bytes, indices.data(), GL_DYNAMIC_DRAW);
        slot.windowCapacity = slot.windowIndices;
    } else {
        glNamedBufferSubData(slot.windows, 0, bytes, indices.data());
    }
}
