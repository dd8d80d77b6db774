/*
 * Stores each frame's points in GL buffers and turns dots and strips into quads with a compute
 * dispatch. Clear makes the GL objects that the other steps need. A slot is then refilled in
 * order: ForgetSlot takes its old counts out of the totals, Upload stores the points, UploadPieces
 * and UploadPlaces add the strip windows and the quad order, and Widen writes the quads the vertex
 * array reads. Uploads clear the widened flag; Widen does not set it, so that is left to its
 * caller.
 */
#include "nimbar/vector/vectordisplay/VectorDecayHistory.h"

#include "nimbar/vector/vectordisplay/GrownCapacity.h"
#include "nimbar/vector/vectordisplay/VectorVertexLayout.h"

#include <algorithm>
#include <cmath>

namespace {

// The expanders' storage buffers: points, pieces (strips) and the quads written.
constexpr GLuint kPointsBinding = 0;
constexpr GLuint kPiecesBinding = 1;
constexpr GLuint kCornersBinding = 2;
constexpr GLuint kPlacesBinding = 3;
constexpr int kQuadsPerGroup = 64;       // the expanders' local size
constexpr int kMaxGroupsInARow = 65535;  // the least work group count GL guarantees per dimension

} // namespace

float ClampDecaySteps(float steps) {
    if (!(steps >= 1.0f)) return 1.0f; // NaN too
    return steps > 32.0f ? 32.0f : steps;
}

float DecayAlpha(int age, float steps, float initial, float final, float ramp) {
    if (age == 0) return 1.0f;
    // Age 1 is handled apart because steps of 2 would make it 0 / 0. With 10 steps, age 5 gives x
    // = 4 / 8 = 0.5, so initial 0.8, final 0 and ramp 1 yield 0.4.
    const float x = age == 1 ? 0.0f : static_cast<float>(age - 1) / (steps - 2.0f);
    return initial + (final - initial) * std::pow(x, ramp); // pow(0, 0) is 1
}

void CollectStripPieces(std::span<const VectorVertex> strips, std::vector<uint32_t>& pieces) {
    pieces.clear();
    // The low byte without the mapping bits, as the line program reads it.
    const auto marks = [&strips](size_t i) { return strips[i].flags & 0xff & ~PTF_TEXTURE_MAPPING; };
    // Written as i + 3 < size because size() - 3 would wrap around for fewer than four vertices.
    for (size_t i = 0; i + 3 < strips.size(); ++i) {
        // An end marker in the first half or a start marker in the second means the window spans
        // two strips. Vertices marked start, 0, 0, 0, end give windows 0 and 1, each with an extra
        // piece; start, 0, 0, end gives a single piece without one.
        if (((marks(i) | marks(i + 1)) & PTF_LINE_STRIPEND) || ((marks(i + 2) | marks(i + 3)) & PTF_LINE_STRIPSTART))
            continue;
        const uint32_t first = static_cast<uint32_t>(i);
        // Without a neighbour both ends are open caps that always fold into the quad.
        if (marks(i) == 0 || marks(i + 3) == 0) pieces.push_back(first | kStripExtraPiece);
        pieces.push_back(first);
    }
}

VectorDecayHistory::VectorDecayHistory() { cameras.fill(glm::mat4(1.0f)); }

VectorDecayHistory::~VectorDecayHistory() { Release(); }

void VectorDecayHistory::Clear() {
    Release();
    // Release leaves the generation alone, so it is put back to -1 here.
    Reset(-1);
    for (auto& slot : slots) {
        for (SlotBuffer& kind : slot) {
            glCreateBuffers(1, &kind.buffer);
            glCreateVertexArrays(1, &kind.vertexArray);
        }
        // Triangles are drawn straight from the uploaded buffer, while the vertex arrays of dots
        // and strips read the corners buffer that Widen fills.
        SetVectorVertexLayout(slot[VectorHistory_Triangles].vertexArray, slot[VectorHistory_Triangles].buffer);
        for (const int widened : {VectorHistory_Dots, VectorHistory_Strips}) {
            SlotBuffer& kind = slot[static_cast<size_t>(widened)];
            glCreateBuffers(1, &kind.corners);
            glCreateBuffers(1, &kind.places);
            SetVectorCornerLayout(kind.vertexArray, kind.corners);
        }
        glCreateBuffers(1, &slot[VectorHistory_Strips].pieces);
    }
    ready = true;
}

void VectorDecayHistory::Reset(int newGeneration) {
    generation = newGeneration;
    totals.fill(0);
    for (auto& slot : slots) {
        for (SlotBuffer& kind : slot) {
            kind.count = kind.capacity = kind.pieceCount = kind.pieceCapacity = kind.quadCapacity = 0;
            kind.placeCapacity = kind.insideQuads = 0;
            kind.widened = false;
        }
    }
}

void VectorDecayHistory::Release() {
    ready = false;
    for (auto& slot : slots) {
        for (SlotBuffer& kind : slot) {
            if (kind.vertexArray) glDeleteVertexArrays(1, &kind.vertexArray);
            for (const GLuint buffer : {kind.buffer, kind.pieces, kind.corners, kind.places})
                if (buffer) glDeleteBuffers(1, &buffer);
            // Zeroing the names makes a second Release harmless, as when the destructor follows an
            // explicit one.
            kind = {};
        }
    }
    totals.fill(0);
}

void VectorDecayHistory::ForgetSlot(int index) {
    for (int k = 0; k < VectorHistory_KindCount; ++k) {
        SlotBuffer& kind = slots[static_cast<size_t>(index)][static_cast<size_t>(k)];
        // Must run before the count is cleared. The capacities stay, so the next upload can reuse
        // the storage.
        totals[static_cast<size_t>(k)] -= kind.count;
        kind.count = kind.pieceCount = kind.insideQuads = 0;
        kind.widened = false;
    }
}

void VectorDecayHistory::Upload(int index, int kind, const void* data, int count, int entrySize) {
    SlotBuffer& slot = slots[static_cast<size_t>(index)][static_cast<size_t>(kind)];
    // Adds without subtracting what the slot held: refilling a slot of 100 with 40 and no
    // ForgetSlot before it would leave the total 100 too high.
    totals[static_cast<size_t>(kind)] += count;
    slot.count = count;
    slot.widened = false;
    UploadGrowing(slot.buffer, slot.capacity, count, static_cast<size_t>(entrySize), data);
}

void VectorDecayHistory::UploadPieces(int index, const std::vector<uint32_t>& pieces) {
    SlotBuffer& slot = slots[static_cast<size_t>(index)][VectorHistory_Strips];
    slot.pieceCount = static_cast<int>(pieces.size());
    slot.widened = false;
    UploadGrowing(slot.pieces, slot.pieceCapacity, slot.pieceCount, sizeof(uint32_t), pieces.data());
}

void VectorDecayHistory::UploadPlaces(int index, int kind, const std::vector<int32_t>& places, int inside) {
    SlotBuffer& slot = slots[static_cast<size_t>(index)][static_cast<size_t>(kind)];
    // Places are kept only when there is one per quad. For strips that count comes from the
    // pieces, so UploadPieces has to come first.
    slot.insideQuads = inside > 0 && static_cast<int>(places.size()) == QuadCount(index, kind) ? inside : 0;
    slot.widened = false;
    if (slot.insideQuads > 0)
        UploadGrowing(slot.places, slot.placeCapacity, static_cast<int>(places.size()), sizeof(int32_t), places.data());
}

int VectorDecayHistory::QuadCount(int index, int kind) const {
    const SlotBuffer& slot = slots[static_cast<size_t>(index)][static_cast<size_t>(kind)];
    return kind == VectorHistory_Strips ? slot.pieceCount : slot.count;
}

void VectorDecayHistory::Widen(int index, int kind, bool insideFirst) {
    SlotBuffer& slot = slots[static_cast<size_t>(index)][static_cast<size_t>(kind)];
    const int quads = QuadCount(index, kind);
    // Triangle slots have no corners buffer, and binding a range of size 0 is a GL error.
    if (quads <= 0 || !slot.corners) return;
    const GLsizeiptr quadBytes = static_cast<GLsizeiptr>(quads) * static_cast<GLsizeiptr>(kVectorQuadBytes);
    // Reallocating drops the old quads, which is fine because the dispatch writes them all again.
    // At capacity 100, a need for 101 allocates 200.
    if (quads > slot.quadCapacity) {
        slot.quadCapacity = GrownCapacity(slot.quadCapacity, quads);
        glNamedBufferData(slot.corners,
                          static_cast<GLsizeiptr>(slot.quadCapacity) * static_cast<GLsizeiptr>(kVectorQuadBytes),
                          nullptr, GL_DYNAMIC_DRAW);
    }
    // The range ends at the count rather than the capacity, keeping leftovers of a longer frame
    // out of the binding.
    glBindBufferRange(GL_SHADER_STORAGE_BUFFER, kPointsBinding, slot.buffer, 0,
                      static_cast<GLsizeiptr>(slot.count) * static_cast<GLsizeiptr>(sizeof(VectorVertex)));
    if (kind == VectorHistory_Strips)
        glBindBufferRange(GL_SHADER_STORAGE_BUFFER, kPiecesBinding, slot.pieces, 0,
                          static_cast<GLsizeiptr>(quads) * static_cast<GLsizeiptr>(sizeof(uint32_t)));
    glBindBufferRange(GL_SHADER_STORAGE_BUFFER, kCornersBinding, slot.corners, 0, quadBytes);
    // Ask for this only while insideQuads is above 0; otherwise UploadPlaces has skipped the
    // upload and the buffer may be too small or stale.
    if (insideFirst)
        glBindBufferRange(GL_SHADER_STORAGE_BUFFER, kPlacesBinding, slot.places, 0,
                          static_cast<GLsizeiptr>(quads) * static_cast<GLsizeiptr>(sizeof(int32_t)));
    // Rounds up: 100 quads take 2 groups, leaving 28 invocations past the last quad. Beyond 65535
    // groups the grid gains rows, so 78125 groups become 2 rows of 65535, again more than needed.
    const int groups = (quads + kQuadsPerGroup - 1) / kQuadsPerGroup;
    const int row = std::min(groups, kMaxGroupsInARow);
    glDispatchCompute(static_cast<GLuint>(row), static_cast<GLuint>((groups + row - 1) / row), 1);
}

void UnbindVectorWidening() {
    for (const GLuint binding : {kPointsBinding, kPiecesBinding, kCornersBinding, kPlacesBinding})
        glBindBufferBase(GL_SHADER_STORAGE_BUFFER, binding, 0);
}
