#pragma once
// The layout of a uniform grid over a box, shared by the triangulator's
// point index and its edge grid: square cells where the box allows, about as
// many as asked for, at most 2048 along a side; a flat box still gets cells
// along its length. Coordinates outside the box fall into its edge cells.
#include <algorithm>
#include <cmath>
#include <cstddef>

namespace platform {

struct TriangulatorGridShape {
    double originX = 0.0, originY = 0.0;
    double perX = 0.0, perY = 0.0; // cells per unit; 0 along a side of no length
    int columns = 1, rows = 1;

    static TriangulatorGridShape Over(double minX, double minY, double maxX, double maxY, size_t cells) {
        constexpr double kMaxCellsPerSide = 2048.0;
        TriangulatorGridShape shape;
        shape.originX = minX;
        shape.originY = minY;
        const double width = maxX - minX, height = maxY - minY;
        const double cell = std::sqrt(width * height / static_cast<double>(std::max<size_t>(cells, 1)));
        const auto cellsAlong = [&](double length) {
            if (!(cell > 0.0) || !std::isfinite(length / cell)) return 1.0;
            return std::clamp(std::ceil(length / cell), 1.0, kMaxCellsPerSide);
        };
        shape.columns = static_cast<int>(cellsAlong(width));
        shape.rows = static_cast<int>(cellsAlong(height));
        if (shape.columns == 1 && shape.rows == 1 && cells > 1) {
            const double n = std::min(static_cast<double>(cells), kMaxCellsPerSide);
            if (width > height) shape.columns = static_cast<int>(n);
            else if (height > 0.0) shape.rows = static_cast<int>(n);
        }
        shape.perX = width > 0.0 && std::isfinite(shape.columns / width) ? shape.columns / width : 0.0;
        shape.perY = height > 0.0 && std::isfinite(shape.rows / height) ? shape.rows / height : 0.0;
        return shape;
    }

    size_t CellCount() const { return static_cast<size_t>(columns) * static_cast<size_t>(rows); }
    int Column(double x) const { return Clamp((x - originX) * perX, columns); }
    int Row(double y) const { return Clamp((y - originY) * perY, rows); }
    size_t CellAt(int row, int column) const { return static_cast<size_t>(row) * columns + column; }
    // The left edge of a column (-infinity for the first, which also takes
    // whatever lies left of the box).
    double ColumnLeft(int column) const { return column > 0 ? originX + column / perX : -INFINITY; }
    double RowBottom(int row) const { return originY + row / perY; }

    static int Clamp(double cell, int count) {
        if (!(cell >= 0.0)) return 0; // also NaN
        return cell >= count - 1 ? count - 1 : static_cast<int>(cell);
    }
};

} // namespace platform
