#include "platform/TriangulatorIndex.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

namespace {

uint64_t SpreadBits(uint64_t v) {
    v = (v | (v << 16)) & 0x0000FFFF0000FFFFull;
    v = (v | (v << 8)) & 0x00FF00FF00FF00FFull;
    v = (v | (v << 4)) & 0x0F0F0F0F0F0F0F0Full;
    v = (v | (v << 2)) & 0x3333333333333333ull;
    v = (v | (v << 1)) & 0x5555555555555555ull;
    return v;
}

// Interleaves 31-bit cell coordinates: points near each other in the plane
// mostly land near each other in the order, so a tree node covers a compact
// patch.
uint64_t ZOrderKey(double cellX, double cellY) {
    constexpr double kCells = 2147483647.0;
    const auto x = static_cast<uint64_t>(std::clamp(cellX, 0.0, kCells));
    const auto y = static_cast<uint64_t>(std::clamp(cellY, 0.0, kCells));
    return SpreadBits(x) | (SpreadBits(y) << 1);
}

} // namespace

void TriangulatorIndex::Clear() {
    slotIds.clear();
    slotXY.clear();
    slotLive.clear();
    idSlots.clear();
    boxes.clear();
    liveCounts.clear();
    leafBase = 0;
}

void TriangulatorIndex::Build(std::span<const TriangulatorIndexPoint> points, size_t idLimit) {
    Clear();
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const TriangulatorIndexPoint& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    if (!(minX <= maxX)) return;
    const double size = std::max(maxX - minX, maxY - minY);
    const double scale = size > 0.0 && std::isfinite(size) ? 2147483647.0 / size : 0.0;
    std::vector<std::pair<uint64_t, const TriangulatorIndexPoint*>> keyed;
    keyed.reserve(points.size());
    for (const TriangulatorIndexPoint& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        keyed.emplace_back(ZOrderKey((p.x - minX) * scale, (p.y - minY) * scale), &p);
    }
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    idSlots.assign(idLimit, -1);
    for (const auto& [key, p] : keyed) {
        idSlots[static_cast<size_t>(p->id)] = static_cast<int>(slotIds.size());
        slotIds.push_back(p->id);
        slotXY.push_back(p->x);
        slotXY.push_back(p->y);
    }
    slotLive.assign(slotIds.size(), 0);

    const size_t leaves = (slotIds.size() + kLeafSize - 1) / kLeafSize;
    leafBase = 1;
    while (leafBase < leaves) leafBase *= 2;
    constexpr double kHuge = std::numeric_limits<double>::infinity();
    boxes.assign(2 * leafBase, Box{kHuge, kHuge, -kHuge, -kHuge});
    liveCounts.assign(2 * leafBase, 0);
    for (size_t s = 0; s < slotIds.size(); ++s) {
        Box& box = boxes[leafBase + s / kLeafSize];
        box.minX = std::min(box.minX, slotXY[2 * s]);
        box.minY = std::min(box.minY, slotXY[2 * s + 1]);
        box.maxX = std::max(box.maxX, slotXY[2 * s]);
        box.maxY = std::max(box.maxY, slotXY[2 * s + 1]);
    }
    for (size_t node = leafBase; node-- > 1;) {
        const Box &l = boxes[2 * node], &r = boxes[2 * node + 1];
        boxes[node] = {std::min(l.minX, r.minX), std::min(l.minY, r.minY), std::max(l.maxX, r.maxX),
                       std::max(l.maxY, r.maxY)};
    }
}

void TriangulatorIndex::SetLive(int id, bool live) {
    if (!Contains(id)) return;
    const auto slot = static_cast<size_t>(idSlots[static_cast<size_t>(id)]);
    if ((slotLive[slot] != 0) == live) return;
    slotLive[slot] = live ? 1 : 0;
    for (size_t node = leafBase + slot / kLeafSize; node >= 1; node /= 2) liveCounts[node] += live ? 1 : -1;
}

TriangulatorIndex::Query TriangulatorIndex::MakeQuery(double ax, double ay, double bx, double by, double cx,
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
bool TriangulatorIndex::MayMeet(const Box& box, const Query& q) {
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

} // namespace platform
