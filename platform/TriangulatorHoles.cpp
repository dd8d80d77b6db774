// Joining the holes of a polygon to its outer ring (Triangulator.h).
#include "platform/Triangulator.h"

#include "platform/TriangulatorGeometry.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Holes from this many on are joined through a grid of the ring's edges.
constexpr size_t kGridHolesFrom = 16;

} // namespace

// Joins every hole to the outer ring by a pair of edges to a point of the
// ring it can see, leftmost holes first, so one ring remains. With many
// holes the ring's edges are looked up in a grid: the ring grows with every
// hole joined, and walking it whole for each of thousands of holes would
// cost their product.
int Triangulator::EliminateHoles(std::span<const TriangulatorRing> rings, int outer) {
    std::vector<int> holes;
    auto offset = static_cast<uint32_t>(rings[0].size());
    for (size_t i = 1; i < rings.size(); ++i) {
        const int list = BuildRing(rings[i], offset, false);
        offset += static_cast<uint32_t>(rings[i].size());
        if (list < 0) continue;
        int leftmost = list, p = list;
        do {
            nodes[p].ring = static_cast<int>(i); // unseen by the searches until joined
            if (nodes[p].x < nodes[leftmost].x || (nodes[p].x == nodes[leftmost].x && nodes[p].y < nodes[leftmost].y))
                leftmost = p;
            p = nodes[p].next;
        } while (p != list);
        holes.push_back(leftmost);
    }
    if (holes.empty()) return outer;
    bridgeOuter = outer;
    // A few holes are cheaper to join by walking the ring for each.
    gridded = holes.size() >= kGridHolesFrom;
    if (gridded) GridRings(outer, holes);
    // A bridge from a hole outside the outer ring would cross the ring.
    std::erase_if(holes, [&](int hole) {
        if (InsideOrOnOuter(nodes[hole].x, nodes[hole].y)) return false;
        DropRing(hole);
        return true;
    });
    std::sort(holes.begin(), holes.end(), [this](int a, int b) {
        return nodes[a].x < nodes[b].x || (nodes[a].x == nodes[b].x && nodes[a].y < nodes[b].y);
    });
    for (const int hole : holes) {
        const int bridge = FindHoleBridge(hole);
        if (bridge < 0) {
            DropRing(hole);
            continue;
        }
        int p = hole;
        do {
            nodes[p].ring = 0;
            p = nodes[p].next;
        } while (p != hole);
        const int bridgeBack = SplitPolygon(bridge, hole);
        if (gridded)
            for (const int changed : {bridge, bridgeBack, nodes[bridgeBack].next}) GridEdge(changed);
        FilterPoints(bridgeBack, nodes[bridgeBack].next);
        outer = bridgeOuter = FilterPoints(bridge, nodes[bridge].next);
    }
    gridded = false;
    return outer;
}

// Lists the edges of the outer ring and of every hole in the grid.
void Triangulator::GridRings(int outer, std::span<const int> holes) {
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    size_t count = 0;
    const auto forEachPoint = [&](auto&& visit) {
        for (size_t r = 0; r <= holes.size(); ++r) {
            const int start = r == 0 ? outer : holes[r - 1];
            int p = start;
            do {
                visit(p);
                p = nodes[p].next;
            } while (p != start);
        }
    };
    forEachPoint([&](int p) {
        minX = std::min(minX, nodes[p].x);
        minY = std::min(minY, nodes[p].y);
        maxX = std::max(maxX, nodes[p].x);
        maxY = std::max(maxY, nodes[p].y);
        ++count;
    });
    edgeGrid.Reset(minX, minY, maxX, maxY, count);
    forEachPoint([&](int p) { GridEdge(p); });
    Spend(static_cast<int64_t>(count));
}

void Triangulator::GridEdge(int p) {
    const Node& a = nodes[p];
    const Node& b = nodes[a.next];
    edgeGrid.Insert(p, a.x, a.y, b.x, b.y);
}

// The edges of the outer ring that may cross the row of y left of x: those
// the grid lists there, else every edge. `goOn` as the grid's.
template <class Visit, class GoOn>
void Triangulator::ForEachOuterEdgeLeftOf(double y, double x, Visit&& visit, GoOn&& goOn) const {
    if (gridded) {
        edgeGrid.ForEachInRowLeftOf(y, x, visit, goOn);
        return;
    }
    int p = bridgeOuter;
    do {
        visit(p);
        p = nodes[p].next;
    } while (p != bridgeOuter);
}

// The points of the outer ring that may lie in the box.
template <class Visit>
void Triangulator::ForEachOuterPointIn(double x0, double y0, double x1, double y1, Visit&& visit) const {
    if (gridded) {
        edgeGrid.ForEachInBox(x0, y0, x1, y1, visit);
        return;
    }
    ForEachOuterEdgeLeftOf(0.0, 0.0, visit, [](double) { return true; });
}

// Whether the point lies inside the outer ring or on its edge, by the
// crossings of a ray to -x with the ring's edges (each counted once).
bool Triangulator::InsideOrOnOuter(double x, double y) {
    ++searchStamp;
    seenStamps.resize(nodes.size(), 0);
    bool inside = false, on = false;
    ForEachOuterEdgeLeftOf(
        y, x,
        [&](int p) {
            if (nodes[p].ring != 0 || nodes[p].removed || seenStamps[static_cast<size_t>(p)] == searchStamp) return;
            seenStamps[static_cast<size_t>(p)] = searchStamp;
            const TriangulatorPoint a = PointOf(p), b = PointOf(nodes[p].next), q{x, y};
            if (Orientation(a, b, q) == 0 && OnSegment(a, q, b)) on = true;
            if ((a.y > y) != (b.y > y) && x > (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
        },
        [&](double) { return !on; });
    return on || inside;
}

// The outer point the hole's leftmost point is joined to: the nearer end of
// the first edge a ray to -x meets, or a reflex point inside the triangle
// that ray spans, the one at the smallest angle to the ray.
int Triangulator::FindHoleBridge(int hole) const {
    const double hx = nodes[hole].x, hy = nodes[hole].y;
    double qx = -INFINITY;
    int m = -1;
    bool touching = false;
    const auto onOuter = [&](int p) { return nodes[p].ring == 0 && !nodes[p].removed; };
    ForEachOuterEdgeLeftOf(
        hy, hx,
        [&](int p) {
            const Node& a = nodes[p];
            const Node& b = nodes[a.next];
            if (touching || !onOuter(p) || !(hy <= a.y && hy >= b.y && b.y != a.y)) return;
            const double x = a.x + (hy - a.y) * (b.x - a.x) / (b.y - a.y);
            if (x <= hx && x > qx) {
                qx = x;
                m = a.x < b.x ? p : a.next;
                touching = x == hx; // the hole touches this edge
            }
        },
        // Edges listed further left cross the ray left of this column.
        [&](double columnLeft) { return !touching && qx < columnLeft; });
    if (m < 0 || touching) return m;

    const double mx = nodes[m].x, my = nodes[m].y;
    double tanMin = INFINITY;
    ForEachOuterPointIn(std::min(mx, qx), std::min(hy, my), hx, std::max(hy, my), [&](int p) {
        const Node& n = nodes[p];
        if (!onOuter(p) || !(hx >= n.x && n.x >= mx && hx != n.x) ||
            !InTriangle(hy < my ? hx : qx, hy, mx, my, hy < my ? qx : hx, hy, n.x, n.y))
            return;
        const double tan = std::abs(hy - n.y) / (hx - n.x);
        if (LocallyInside(p, hole) &&
            (tan < tanMin ||
             (tan == tanMin && (n.x > nodes[m].x || (n.x == nodes[m].x && SectorContainsSector(m, p)))))) {
            m = p;
            tanMin = tan;
        }
    });
    return m;
}

} // namespace platform
