// Building the ball's sphere: a grid of latitude bands by longitude columns,
// two triangles per cell, one at each pole.
#include "veltrions/tesmar/fxObjBoing/fxObjBoing.h"

#include <cmath>

// Fixes the cell count, then walks the grid column by column, asking FindOrAddVertex for each
// cell's four corners and giving AddTriangle its two halves. cellsPerCircle and vertexSlots must
// be set before the first lookup, which reads both. Clearing the lists makes a restart rebuild the
// ball instead of adding a second one.
void fxObjBoing::OnStartDemo() {
    vertices.clear();
    triangles.clear();
    const int32_t cells = CountInRange(*this, "NbCellPerColor", NbCellPerColor, kCellsPerColor);
    // With both counts in range n runs from 4 to 128, so the n - 2 that FindOrAddVertex divides by
    // is at least 2.
    const int32_t n = CountInRange(*this, "NbColorPerCircle", NbColorPerCircle, kColorsPerCircle) * cells;
    cellsPerCircle = n;
    const size_t longitudes = static_cast<size_t>(2 * n - 2);
    triangles.reserve(static_cast<size_t>(n) * static_cast<size_t>(n));
    vertices.reserve(static_cast<size_t>(n - 1) * static_cast<size_t>(2 * n - 1));
    vertexSlots.assign(static_cast<size_t>(n - 1) * longitudes, -1);
    for (int32_t i = 0; i <= 2 * n - 3; ++i) {
        for (int32_t j = 0; j <= n - 3; ++j) {
            const int32_t a = FindOrAddVertex(j, i), b = FindOrAddVertex(j + 1, i);
            const int32_t c = FindOrAddVertex(j, i + 1), d = FindOrAddVertex(j + 1, i + 1);
            // Remainders, not quotients: with one cell per colour every cell
            // takes Color0, with 2 (or 4) the colours alternate cell by cell.
            const int32_t parity = ((j % cells) + (i % cells)) & 1;
            AddTriangle(a, b, c, parity);
            // Runs the shared edge b-c the other way, which gives both halves the same winding.
            AddTriangle(d, c, b, parity);
        }
    }
}

int32_t fxObjBoing::FindOrAddVertex(int32_t j, int32_t i) {
    const int32_t n = cellsPerCircle;
    if (j == 0 || j == n - 2 || i == 2 * n - 2) i = 0;
    int32_t& slot = vertexSlots[static_cast<size_t>(j) * static_cast<size_t>(2 * n - 2) + static_cast<size_t>(i)];
    if (slot >= 0) return slot;
    constexpr float kPi = 3.14159265f;
    const float theta = static_cast<float>(j) * kPi / static_cast<float>(n - 2);
    const float phi = static_cast<float>(i) * 2.0f * kPi / static_cast<float>(2 * n - 2);
    BoingVertex v;
    v.local = Radius * glm::vec3(std::sin(theta) * std::sin(phi), std::cos(theta), std::sin(theta) * std::cos(phi));
    v.j = j;
    v.i = i;
    slot = static_cast<int32_t>(vertices.size());
    vertices.push_back(v);
    return slot;
}

void fxObjBoing::AddTriangle(int32_t a, int32_t b, int32_t c, int32_t parity) {
    // In the top band a equals c, in the bottom band b equals d, so each cell there loses one
    // half. For n = 4, 6 columns of 2 bands make 24 triangles, less 12 leaves 12.
    if (a == b || b == c || c == a) return;
    BoingTriangle t;
    t.v[0] = a;
    t.v[1] = b;
    t.v[2] = c;
    t.parity = parity;
    triangles.push_back(t);
}
