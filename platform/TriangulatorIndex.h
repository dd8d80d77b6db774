#pragma once
// The triangulator's point index: which points of a ring could keep a
// triangle from being cut off as an ear.
//
//   TriangulatorIndex index;
//   index.Build(points);                    // id, x, y of every point
//   index.SetLive(id, isReflex);            // whenever a point's corner changes
//   int hit = index.FindInTriangle(ax, ay, bx, by, cx, cy, visits,
//                                  [&](int id) { return Blocks(id); });
//
// A small triangle, the common case, is answered from a uniform grid of the
// points, about two to a cell, looking at the few cells its box covers.
// Otherwise the points are split again and again across the longer side of
// their box into a balanced tree (a k-d tree) whose nodes keep the box of
// the points below them and how many of those are live (reflex or flat
// corners).
// A query descends only into nodes that hold a live point and whose box may
// meet the triangle, so a long thin triangle across a large outline looks at
// the few points along its edges instead of every point in its box. Boxes are
// kept from the build: points that die leave them larger than needed, never
// too small. Points added after the build are not indexed (the caller keeps
// them aside); ids outside the index are ignored by SetLive.
#include "platform/TriangulatorGridShape.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace platform {

struct TriangulatorIndexPoint {
    int id = 0;
    double x = 0.0;
    double y = 0.0;
};

class TriangulatorIndex {
public:
    // Indexes the points, every one dead until SetLive; ids must be below
    // `idLimit`. Points that are not finite are left out.
    void Build(std::span<const TriangulatorIndexPoint> points, size_t idLimit);
    void Clear();
    bool IsEmpty() const { return slotIds.empty(); }
    bool Contains(int id) const { return id >= 0 && static_cast<size_t>(id) < idSlots.size() && idSlots[id] >= 0; }
    size_t Size() const { return indexedCount; }

    void SetLive(int id, bool live);

    // The first live point within the counter-clockwise triangle abc (edges
    // included, give or take a rounding margin that only adds candidates)
    // for which `test` holds, or -1. `visits` grows by the tree nodes and
    // points looked at.
    template <class Test>
    int FindInTriangle(double ax, double ay, double bx, double by, double cx, double cy, int64_t& visits,
                       Test&& test) const;

private:
    struct Box {
        double minX, minY, maxX, maxY;
    };
    // A triangle prepared for many box tests: its box and its edges.
    struct Query {
        Box box;
        double ux[3], uy[3], dx[3], dy[3];
    };

    void Place(std::vector<TriangulatorIndexPoint>& points, size_t node, size_t first, size_t count);
    void BuildGrid();
    template <class Test>
    int FindInTree(const Query& query, int64_t& visits, Test&& test) const;
    // A live point the triangle may hold, judged from the index's own copy
    // of its place before the caller looks the point up.
    bool MayHold(size_t slot, const Query& query) const {
        const double x = slotXY[2 * slot], y = slotXY[2 * slot + 1];
        return slotLive[slot] && MayMeet(Box{x, y, x, y}, query);
    }
    static Query MakeQuery(double ax, double ay, double bx, double by, double cx, double cy);
    static bool MayMeet(const Box& box, const Query& query);

    static constexpr size_t kLeafSize = 4;
    // Triangles whose box covers at most this many cells are looked up in the grid.
    static constexpr int kGridCellsAtMost = 16;
    // ... and hold at most this many points.
    static constexpr size_t kGridPointsAtMost = 48;

    std::vector<int> slotIds;      // kLeafSize per leaf, -1 where a leaf is not full
    std::vector<double> slotXY;    // x, y per slot
    std::vector<uint8_t> slotLive; // per slot
    std::vector<int> idSlots;      // slot of each id, -1 when not indexed
    std::vector<Box> boxes;        // tree nodes from 1; the leaves from leafBase on
    std::vector<int> liveCounts;   // per tree node
    size_t leafBase = 0;
    size_t indexedCount = 0;
    TriangulatorGridShape grid;
    std::vector<uint32_t> cellStarts; // per cell, and one past the last
    std::vector<uint32_t> cellSlots;  // slots by cell
    mutable std::vector<size_t> stack;
};

inline TriangulatorIndex::Query TriangulatorIndex::MakeQuery(double ax, double ay, double bx, double by, double cx,
                                                      double cy) {
    Query q;
    q.box = {std::min({ax, bx, cx}), std::min({ay, by, cy}), std::max({ax, bx, cx}), std::max({ay, by, cy})};
    const double x[3] = {ax, bx, cx}, y[3] = {ay, by, cy};
    for (int e = 0; e < 3; ++e) {
        q.ux[e] = x[e];
        q.uy[e] = y[e];
        q.dx[e] = x[(e + 1) % 3] - x[e];
        q.dy[e] = y[(e + 1) % 3] - y[e];
    }
    return q;
}

// Boxes apart, or the box wholly on the outer (right) side of one edge by
// more than the rounding of the products involved: such a box holds no
// point the exact test would call inside.
inline bool TriangulatorIndex::MayMeet(const Box& box, const Query& q) {
    if (box.maxX < q.box.minX || box.minX > q.box.maxX || box.maxY < q.box.minY || box.minY > q.box.maxY)
        return false;
    for (int e = 0; e < 3; ++e) {
        const double dx = q.dx[e], dy = q.dy[e];
        // The corner that lies furthest to the inner side.
        const double px = (dy < 0.0 ? box.maxX : box.minX) - q.ux[e];
        const double py = (dx > 0.0 ? box.maxY : box.minY) - q.uy[e];
        const double a = dx * py, b = dy * px;
        const double reach = std::abs(dx) + std::abs(dy) + std::abs(px) + std::abs(py);
        if (a - b < -1e-9 * (std::abs(a) + std::abs(b) + reach * reach)) return false;
    }
    return true;
}

template <class Test>
int TriangulatorIndex::FindInTriangle(double ax, double ay, double bx, double by, double cx, double cy,
                                      int64_t& visits, Test&& test) const {
    if (slotIds.empty()) return -1;
    const Query query = MakeQuery(ax, ay, bx, by, cx, cy);
    const int c0 = grid.Column(query.box.minX), c1 = grid.Column(query.box.maxX);
    const int r0 = grid.Row(query.box.minY), r1 = grid.Row(query.box.maxY);
    if ((c1 - c0 + 1) * (r1 - r0 + 1) > kGridCellsAtMost) return FindInTree(query, visits, test);
    // Points crowd some cells where the outline is dense and the rest of its
    // box empty; the tree sorts those out faster.
    size_t crowd = 0;
    for (int row = r0; row <= r1; ++row)
        crowd += cellStarts[grid.CellAt(row, c1) + 1] - cellStarts[grid.CellAt(row, c0)];
    visits += r1 - r0 + 1;
    if (crowd > kGridPointsAtMost) return FindInTree(query, visits, test);
    // Every point inside the triangle lies in one of these cells.
    for (int row = r0; row <= r1; ++row) {
        for (int column = c0; column <= c1; ++column) {
            const size_t cell = grid.CellAt(row, column);
            ++visits;
            for (uint32_t k = cellStarts[cell]; k < cellStarts[cell + 1]; ++k) {
                ++visits;
                const uint32_t s = cellSlots[k];
                if (MayHold(s, query) && test(slotIds[s])) return slotIds[s];
            }
        }
    }
    return -1;
}

template <class Test>
int TriangulatorIndex::FindInTree(const Query& query, int64_t& visits, Test&& test) const {
    stack.clear();
    stack.push_back(1);
    while (!stack.empty()) {
        const size_t node = stack.back();
        stack.pop_back();
        ++visits;
        if (liveCounts[node] == 0 || !MayMeet(boxes[node], query)) continue;
        if (node < leafBase) {
            stack.push_back(2 * node + 1);
            stack.push_back(2 * node);
            continue;
        }
        const size_t first = (node - leafBase) * kLeafSize;
        for (size_t s = first; s < first + kLeafSize; ++s) {
            ++visits;
            if (MayHold(s, query) && test(slotIds[s])) return slotIds[s];
        }
    }
    return -1;
}

} // namespace platform
