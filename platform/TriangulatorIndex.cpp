/*
 * Fills the arrays that point queries read and keeps their live counts current. Build has Place
 * deal the finite points out to the leaves of an implicit binary tree, joins the leaf boxes
 * upwards and lets BuildGrid list the same slots by cell. Tree and grid share slot numbers, so one
 * live flag per slot serves both. SetLive works after a build and changes flags and counts alone,
 * leaving boxes and cells as built.
 */
#include "platform/TriangulatorIndex.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

void TriangulatorIndex::Clear() {
    slotIds.clear();
    slotXY.clear();
    slotLive.clear();
    idSlots.clear();
    boxes.clear();
    liveCounts.clear();
    leafBase = 0;
    indexedCount = 0;
    cellStarts.clear();
    cellSlots.clear();
}

void TriangulatorIndex::Build(std::span<const TriangulatorIndexPoint> points, size_t idLimit) {
    Clear();
    std::vector<TriangulatorIndexPoint> finite;
    finite.reserve(points.size());
    for (const TriangulatorIndexPoint& p : points)
        if (std::isfinite(p.x) && std::isfinite(p.y)) finite.push_back(p);
    if (finite.empty()) return;
    const size_t leaves = (finite.size() + kLeafSize - 1) / kLeafSize;
    // A power of two lets node n have children 2n and 2n + 1: 9 points need 3 leaves, so leafBase
    // is 4, with 16 slots.
    leafBase = 1;
    while (leafBase < leaves) leafBase *= 2;
    slotIds.assign(leafBase * kLeafSize, -1);
    slotXY.assign(2 * slotIds.size(), 0.0);
    slotLive.assign(slotIds.size(), 0);
    idSlots.assign(idLimit, -1);
    constexpr double kHuge = std::numeric_limits<double>::infinity();
    // Inverted boxes are neutral under min and max, so a leaf that gets no points adds nothing to
    // its parent's box.
    boxes.assign(2 * leafBase, Box{kHuge, kHuge, -kHuge, -kHuge});
    liveCounts.assign(2 * leafBase, 0);
    indexedCount = finite.size();
    Place(finite, 1, 0, finite.size());
    // Children have higher numbers than their parent, so counting down finds both boxes finished.
    // A lone leaf is itself the root and skips the loop.
    for (size_t node = leafBase; node-- > 1;) {
        const Box &l = boxes[2 * node], &r = boxes[2 * node + 1];
        boxes[node] = {std::min(l.minX, r.minX), std::min(l.minY, r.minY), std::max(l.maxX, r.maxX),
                       std::max(l.maxY, r.maxY)};
    }
    BuildGrid();
}

// Sorts the slots by grid cell (a counting sort), about two points a cell.
void TriangulatorIndex::BuildGrid() {
    const Box& all = boxes[1];
    grid = TriangulatorGridShape::Over(all.minX, all.minY, all.maxX, all.maxY, indexedCount / 2);
    const auto cellOf = [&](size_t s) { return grid.CellAt(grid.Row(slotXY[2 * s + 1]), grid.Column(slotXY[2 * s])); };
    // Counts go in one place up so that the running sum turns them into starts: cells with 2, 0
    // and 3 points give 0, 2, 2, 5.
    cellStarts.assign(grid.CellCount() + 1, 0);
    for (size_t s = 0; s < slotIds.size(); ++s)
        if (slotIds[s] >= 0) ++cellStarts[cellOf(s) + 1];
    for (size_t c = 1; c < cellStarts.size(); ++c) cellStarts[c] += cellStarts[c - 1];
    cellSlots.resize(cellStarts.back());
    // Write positions advance in a copy, since queries need the starts unchanged.
    std::vector<uint32_t> filled(cellStarts.begin(), cellStarts.end() - 1);
    for (size_t s = 0; s < slotIds.size(); ++s)
        if (slotIds[s] >= 0) cellSlots[filled[cellOf(s)]++] = static_cast<uint32_t>(s);
}

// Puts points [first, first + count) under the tree node: the left child
// takes as many as it can hold, split off across the longer side of their
// box, so sibling boxes barely overlap.
void TriangulatorIndex::Place(std::vector<TriangulatorIndexPoint>& points, size_t node, size_t first, size_t count) {
    if (node >= leafBase) {
        Box& box = boxes[node];
        const size_t slot = (node - leafBase) * kLeafSize;
        for (size_t k = 0; k < count; ++k) {
            const TriangulatorIndexPoint& p = points[first + k];
            slotIds[slot + k] = p.id;
            slotXY[2 * (slot + k)] = p.x;
            slotXY[2 * (slot + k) + 1] = p.y;
            idSlots[static_cast<size_t>(p.id)] = static_cast<int>(slot + k);
            box = {std::min(box.minX, p.x), std::min(box.minY, p.y), std::max(box.maxX, p.x), std::max(box.maxY, p.y)};
        }
        return;
    }
    // Slots below this node: with leafBase 4 the root holds 16 and each child 8, so 9 points split
    // 8 and 1.
    size_t capacity = kLeafSize;
    for (size_t n = node; n < leafBase; n *= 2) capacity *= 2;
    const size_t left = std::min(count, capacity / 2);
    if (left > 0 && left < count) {
        double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
        for (size_t k = first; k < first + count; ++k) {
            minX = std::min(minX, points[k].x);
            minY = std::min(minY, points[k].y);
            maxX = std::max(maxX, points[k].x);
            maxY = std::max(maxY, points[k].y);
        }
        const bool alongX = maxX - minX >= maxY - minY;
        const auto begin = points.begin() + static_cast<ptrdiff_t>(first);
        std::nth_element(begin, begin + static_cast<ptrdiff_t>(left), begin + static_cast<ptrdiff_t>(count),
                         [alongX](const TriangulatorIndexPoint& a, const TriangulatorIndexPoint& b) {
                             return alongX ? a.x < b.x : a.y < b.y;
                         });
    }
    Place(points, 2 * node, first, left);
    if (count > left) Place(points, 2 * node + 1, first + left, count - left);
}

void TriangulatorIndex::SetLive(int id, bool live) {
    if (!Contains(id)) return;
    const auto slot = static_cast<size_t>(idSlots[static_cast<size_t>(id)]);
    // Repeating a state must not count twice, or the nodes above would misreport how many live
    // points they hold.
    if ((slotLive[slot] != 0) == live) return;
    slotLive[slot] = live ? 1 : 0;
    // Slot 9 with leafBase 4 updates nodes 6, 3 and 1; halving 1 gives 0 and ends the walk.
    for (size_t node = leafBase + slot / kLeafSize; node >= 1; node /= 2) liveCounts[node] += live ? 1 : -1;
}

} // namespace platform
