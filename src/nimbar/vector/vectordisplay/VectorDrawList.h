#pragma once
// The four growable arrays a vector display collects a frame's primitives in:
// dots, line strips, triangles and textured triangles (with one setup each).
// They only grow (to the larger of the needed count and twice the capacity),
// so steady frames allocate nothing; a render sets the counts back to 0.
//
//   list.Allocate(60);
//   VectorVertex* v = list.dots.Reserve(2);     // room for two more; count unchanged
//   list.dots.Append(vertex);
//   list.ClearCounts();
#include "nimbar/vector/vectordisplay/GrownCapacity.h"
#include "nimbar/vector/vectordisplay/VectorVertex.h"

#include <algorithm>
#include <memory>

struct VectorTriangle {
    VectorVertex v[3];
};
static_assert(sizeof(VectorTriangle) == 96, "uploaded as is");

template <class T>
struct VectorArray {
    int capacity = 0;
    int count = 0;
    std::unique_ptr<T[]> items;

    // A new array of `newCapacity` entries, count 0.
    void Allocate(int newCapacity) {
        items = std::make_unique<T[]>(static_cast<size_t>(newCapacity));
        capacity = newCapacity;
        count = 0;
    }
    // Grows so that `n` more entries fit (GrownCapacity). Returns whether it grew.
    bool Reserve(int n) {
        if (count + n <= capacity) return false;
        const int grown = GrownCapacity(capacity, count + n);
        std::unique_ptr<T[]> larger = std::make_unique<T[]>(static_cast<size_t>(grown));
        std::copy(items.get(), items.get() + count, larger.get());
        items = std::move(larger);
        capacity = grown;
        return true;
    }
    T& Append(const T& item) {
        Reserve(1);
        items[static_cast<size_t>(count)] = item;
        return items[static_cast<size_t>(count++)];
    }
    T* begin() const { return items.get(); }
    T* end() const { return items.get() + count; }
};

struct VectorDrawList {
    VectorArray<VectorVertex> dots;
    int openStripCount = 0; // vertices of the strip being drawn; 0 = none open
    VectorArray<VectorVertex> strips;
    int segmentCount = 0;
    VectorArray<VectorTriangle> triangles;
    VectorArray<VectorTriangle> texturedTriangles;
    std::unique_ptr<VectorTextureSetup[]> textureSetups; // parallel to texturedTriangles

    void Allocate(int capacity);
    // Room for `n` more textured triangles, their setups growing along.
    void ReserveTextured(int n);
    void AppendTextured(const VectorTriangle& triangle, const VectorTextureSetup& setup);
    // The four counts and the segment counter; the open strip stays.
    void ClearCounts();
    bool IsEmpty() const;
};
