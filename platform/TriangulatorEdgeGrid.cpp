#include "platform/TriangulatorEdgeGrid.h"

namespace platform {

void TriangulatorEdgeGrid::Reset(double minX, double minY, double maxX, double maxY, size_t points) {
    // One cell per few points: an edge listed in fewer cells outweighs a few
    // more ids per cell.
    shape = TriangulatorGridShape::Over(minX, minY, maxX, maxY, points / 4);
    heads.assign(shape.CellCount(), -1);
    entryIds.clear();
    entryNext.clear();
}

void TriangulatorEdgeGrid::Insert(int id, double ax, double ay, double bx, double by) {
    if (ay > by) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    const int firstRow = shape.Row(ay), lastRow = shape.Row(by);
    const double dxdy = by > ay ? (bx - ax) / (by - ay) : 0.0;
    for (int row = firstRow; row <= lastRow; ++row) {
        // The edge's x at the bottom and top of this row's band, within the edge.
        double x0 = ax, x1 = bx;
        if (by > ay && shape.perY > 0.0) {
            const double bandLow = std::max(ay, shape.RowBottom(row));
            const double bandHigh = std::min(by, shape.RowBottom(row + 1));
            x0 = ax + (bandLow - ay) * dxdy;
            x1 = ax + (bandHigh - ay) * dxdy;
        }
        const int c0 = std::max(0, shape.Column(std::min(x0, x1)) - 1);
        const int c1 = std::min(shape.columns - 1, shape.Column(std::max(x0, x1)) + 1);
        for (int column = c0; column <= c1; ++column) Add(id, row, column);
    }
}

void TriangulatorEdgeGrid::Add(int id, int row, int column) {
    int& head = heads[shape.CellAt(row, column)];
    entryIds.push_back(id);
    entryNext.push_back(head);
    head = static_cast<int>(entryIds.size()) - 1;
}

} // namespace platform
