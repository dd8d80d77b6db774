/*
 * Grows and resets the primitive arrays, keeping one texture setup beside each textured triangle.
 * The setups have no capacity of their own and follow that of texturedTriangles, so the two must
 * grow together.
 */
#include "nimbar/vector/vectordisplay/VectorDrawList.h"

void VectorDrawList::Allocate(int capacity) {
    dots.Allocate(capacity);
    strips.Allocate(capacity);
    triangles.Allocate(capacity);
    texturedTriangles.Allocate(capacity);
    textureSetups = std::make_unique<VectorTextureSetup[]>(static_cast<size_t>(capacity));
    segmentCount = 0;
}

// Setups are reallocated only when the triangles grew; the old ones are copied so existing indices
// still match.
void VectorDrawList::ReserveTextured(int n) {
    const int oldCapacity = texturedTriangles.capacity;
    if (!texturedTriangles.Reserve(n)) return;
    auto larger = std::make_unique<VectorTextureSetup[]>(static_cast<size_t>(texturedTriangles.capacity));
    if (textureSetups) std::copy(textureSetups.get(), textureSetups.get() + std::min(oldCapacity, texturedTriangles.count), larger.get());
    textureSetups = std::move(larger);
}

// The setup goes in first, while count is still the new triangle's index; Append then raises it.
void VectorDrawList::AppendTextured(const VectorTriangle& triangle, const VectorTextureSetup& setup) {
    ReserveTextured(1);
    textureSetups[static_cast<size_t>(texturedTriangles.count)] = setup;
    texturedTriangles.Append(triangle);
}

void VectorDrawList::ClearCounts() {
    dots.count = strips.count = triangles.count = texturedTriangles.count = 0;
    segmentCount = 0;
}

bool VectorDrawList::IsEmpty() const {
    return dots.count == 0 && strips.count == 0 && triangles.count == 0 && texturedTriangles.count == 0;
}
