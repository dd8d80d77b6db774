#include "platform/TriangulatorEdgeGrid.h"

namespace platform {

namespace {

// Cells per side at most, so the grid stays small for any point count.
constexpr double kMaxCellsPerSide = 2048.0;

} // namespace

void TriangulatorEdgeGrid::Reset(double minX, double minY, double maxX, double maxY, size_t points) {
    originX = minX;
    originY = minY;
    const double width = maxX - minX, height = maxY - minY;
    // Square cells where the box allows, one per few points: an edge
    // listed in fewer cells outweighs a few more ids per cell.
    const double cell = std::sqrt(width * height / static_cast<double>(std::max<size_t>(points / 4, 1)));
    const auto cellsAlong = [&](double length) {
        if (!(cell > 0.0) || !std::isfinite(length / cell)) return 1.0;
        return std::clamp(std::ceil(length / cell), 1.0, kMaxCellsPerSide);
    };
    columns = static_cast<int>(cellsAlong(width));
    rows = static_cast<int>(cellsAlong(height));
    // A flat box still gets cells along its length.
    if (columns == 1 && rows == 1 && points > 1) {
        const double n = std::min(static_cast<double>(points), kMaxCellsPerSide);
        if (width > height) columns = static_cast<int>(n);
        else if (height > 0.0) rows = static_cast<int>(n);
    }
    perX = width > 0.0 && std::isfinite(columns / width) ? columns / width : 0.0;
    perY = height > 0.0 && std::isfinite(rows / height) ? rows / height : 0.0;
    heads.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), -1);
    entryIds.clear();
    entryNext.clear();
}

void TriangulatorEdgeGrid::Insert(int id, double ax, double ay, double bx, double by) {
    if (ay > by) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    const int firstRow = Row(ay), lastRow = Row(by);
    const double dxdy = by > ay ? (bx - ax) / (by - ay) : 0.0;
    for (int row = firstRow; row <= lastRow; ++row) {
        // The edge's x at the bottom and top of this row's band, within the edge.
        double x0 = ax, x1 = bx;
        if (by > ay && perY > 0.0) {
            const double bandLow = std::max(ay, originY + row / perY);
            const double bandHigh = std::min(by, originY + (row + 1) / perY);
            x0 = ax + (bandLow - ay) * dxdy;
            x1 = ax + (bandHigh - ay) * dxdy;
        }
        const int c0 = std::max(0, Column(std::min(x0, x1)) - 1);
        const int c1 = std::min(columns - 1, Column(std::max(x0, x1)) + 1);
        for (int column = c0; column <= c1; ++column) Add(id, row, column);
    }
}

void TriangulatorEdgeGrid::Add(int id, int row, int column) {
    int& head = heads[static_cast<size_t>(row * columns + column)];
    entryIds.push_back(id);
    entryNext.push_back(head);
    head = static_cast<int>(entryIds.size()) - 1;
}

} // namespace platform
