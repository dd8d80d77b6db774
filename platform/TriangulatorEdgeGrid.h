#pragma once
// The triangulator's grid of edges, used while holes are joined to their
// outer ring: which edges a ray along a row can meet, and which points lie
// in a box, without walking the whole ring for every hole.
//
//   TriangulatorEdgeGrid grid;
//   grid.Reset(minX, minY, maxX, maxY, pointCount);
//   grid.Insert(id, ax, ay, bx, by);         // the edge starting at point id
//   grid.ForEachInRowLeftOf(y, x, [&](int id) { ... },
//                           [&](double columnLeft) { return stillWorthGoingOn; });
//   grid.ForEachInBox(x0, y0, x1, y1, [&](int id) { ... });
//
// An edge is listed in every cell it passes through (one cell to each side
// as well, against rounding); an id may be listed more than once, and the
// caller checks the edge it stands for now. Cells are chained lists in two
// arrays, so inserting allocates nothing per cell.
#include "platform/TriangulatorGridShape.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace platform {

class TriangulatorEdgeGrid {
public:
    // About one cell per four points over the box.
    void Reset(double minX, double minY, double maxX, double maxY, size_t points);
    void Insert(int id, double ax, double ay, double bx, double by);

    // The ids listed in the row of y, from the column of x leftwards. After
    // each column, `goOn` gets its left edge and returns whether to go on.
    template <class Visit, class GoOn>
    void ForEachInRowLeftOf(double y, double x, Visit&& visit, GoOn&& goOn) const;
    template <class Visit>
    void ForEachInBox(double x0, double y0, double x1, double y1, Visit&& visit) const;

private:
    void Add(int id, int row, int column);

    TriangulatorGridShape shape;
    std::vector<int> heads; // first entry of each cell, -1 when empty
    std::vector<int> entryIds;
    std::vector<int> entryNext;
};

template <class Visit, class GoOn>
void TriangulatorEdgeGrid::ForEachInRowLeftOf(double y, double x, Visit&& visit, GoOn&& goOn) const {
    const int row = shape.Row(y);
    for (int column = shape.Column(x); column >= 0; --column) {
        for (int e = heads[shape.CellAt(row, column)]; e >= 0; e = entryNext[static_cast<size_t>(e)])
            visit(entryIds[static_cast<size_t>(e)]);
        if (!goOn(shape.ColumnLeft(column))) return;
    }
}

template <class Visit>
void TriangulatorEdgeGrid::ForEachInBox(double x0, double y0, double x1, double y1, Visit&& visit) const {
    for (int row = shape.Row(y0); row <= shape.Row(y1); ++row)
        for (int column = shape.Column(x0); column <= shape.Column(x1); ++column)
            for (int e = heads[shape.CellAt(row, column)]; e >= 0; e = entryNext[static_cast<size_t>(e)])
                visit(entryIds[static_cast<size_t>(e)]);
}

} // namespace platform
