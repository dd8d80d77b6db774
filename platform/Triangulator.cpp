#include "platform/Triangulator.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Pairs of candidate diagonal and ring point the splitting step may look at
// in one call: a ring that crosses itself everywhere stops there.
constexpr int64_t kSplitWork = int64_t{1} << 26;

bool IsFinite(const TriangulatorRing& ring) {
    return std::all_of(ring.begin(), ring.end(),
                       [](const TriangulatorPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); });
}

// Twice the ring's area, positive when counter-clockwise.
double SignedArea(const TriangulatorRing& ring) {
    double sum = 0.0;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
        sum += (ring[j].x - ring[i].x) * (ring[j].y + ring[i].y);
    return sum;
}

bool OnSegment(const TriangulatorPoint& a, const TriangulatorPoint& p, const TriangulatorPoint& b) {
    return p.x <= std::max(a.x, b.x) && p.x >= std::min(a.x, b.x) && p.y <= std::max(a.y, b.y) &&
           p.y >= std::min(a.y, b.y);
}

// Inside the ring or on its boundary (crossing count of a ray to +x).
bool InsideOrOnRing(const TriangulatorRing& ring, const TriangulatorPoint& p) {
    bool inside = false;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const TriangulatorPoint& a = ring[j];
        const TriangulatorPoint& b = ring[i];
        if ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) == 0.0 && OnSegment(a, p, b)) return true;
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

// Inside the counter-clockwise triangle abc or on its edges.
bool InTriangle(double ax, double ay, double bx, double by, double cx, double cy, double px, double py) {
    return (cx - px) * (ay - py) >= (ax - px) * (cy - py) && (ax - px) * (by - py) >= (bx - px) * (ay - py) &&
           (bx - px) * (cy - py) >= (cx - px) * (by - py);
}

int Orientation(const TriangulatorPoint& u, const TriangulatorPoint& v, const TriangulatorPoint& w) {
    const double cross = (v.x - u.x) * (w.y - u.y) - (v.y - u.y) * (w.x - u.x);
    return (cross > 0.0) - (cross < 0.0);
}

// Whether the segments p1–q1 and p2–q2 meet, touching included.
bool SegmentsMeet(const TriangulatorPoint& p1, const TriangulatorPoint& q1, const TriangulatorPoint& p2,
                  const TriangulatorPoint& q2) {
    const int o1 = Orientation(p1, q1, p2), o2 = Orientation(p1, q1, q2);
    const int o3 = Orientation(p2, q2, p1), o4 = Orientation(p2, q2, q1);
    return (o1 != o2 && o3 != o4) || (o1 == 0 && OnSegment(p1, p2, q1)) || (o2 == 0 && OnSegment(p1, q2, q1)) ||
           (o3 == 0 && OnSegment(p2, p1, q2)) || (o4 == 0 && OnSegment(p2, q1, q2));
}

uint32_t SpreadBits(uint32_t v) {
    v = (v | (v << 8)) & 0x00FF00FFu;
    v = (v | (v << 4)) & 0x0F0F0F0Fu;
    v = (v | (v << 2)) & 0x33333333u;
    v = (v | (v << 1)) & 0x55555555u;
    return v;
}

} // namespace

const std::vector<uint32_t>& Triangulator::Triangulate(std::span<const TriangulatorRing> rings) {
    indices.clear();
    nodes.clear();
    queue.clear();
    zOrdered = false;
    splitBudget = kSplitWork;
    if (rings.empty()) return indices;
    int outer = BuildRing(rings[0], 0, true);
    if (outer < 0) return indices;
    if (rings.size() > 1) outer = EliminateHoles(rings, outer);

    if (nodes.size() >= zOrderFrom) {
        double maxX = nodes[outer].x, maxY = nodes[outer].y;
        minX = maxX;
        minY = maxY;
        int p = outer;
        do {
            minX = std::min(minX, nodes[p].x);
            minY = std::min(minY, nodes[p].y);
            maxX = std::max(maxX, nodes[p].x);
            maxY = std::max(maxY, nodes[p].y);
            p = nodes[p].next;
        } while (p != outer);
        // Keys of 15 bits per axis; a box too large for a finite size is
        // clipped without the index.
        const double size = std::max(maxX - minX, maxY - minY);
        zOrdered = std::isfinite(size) && size > 0.0;
        invSize = zOrdered ? 32767.0 / size : 0.0;
    }

    queue.push_back({outer, 0});
    while (!queue.empty()) {
        const Work work = queue.back();
        queue.pop_back();
        ClipEars(work.ear, work.pass);
    }
    return indices;
}

// Links the ring's points in the asked direction, skipping repeated and
// collinear ones; -1 when nothing with an area is left.
int Triangulator::BuildRing(const TriangulatorRing& ring, uint32_t firstIndex, bool counterClockwise) {
    if (ring.size() < 3 || !IsFinite(ring)) return -1;
    const double area = SignedArea(ring);
    if (area == 0.0 || !std::isfinite(area)) return -1;
    int last = -1;
    const auto n = static_cast<uint32_t>(ring.size());
    if ((area > 0.0) == counterClockwise) {
        for (uint32_t i = 0; i < n; ++i) last = AddNode(firstIndex + i, ring[i], last);
    } else {
        for (uint32_t i = n; i-- > 0;) last = AddNode(firstIndex + i, ring[i], last);
    }
    last = FilterPoints(last);
    if (nodes[last].next == nodes[last].prev) return -1; // two points or fewer
    return last;
}

int Triangulator::AddNode(uint32_t index, const TriangulatorPoint& point, int last) {
    const int node = static_cast<int>(nodes.size());
    Node& added = nodes.emplace_back();
    added.x = point.x;
    added.y = point.y;
    added.index = index;
    if (last < 0) {
        added.prev = added.next = node;
    } else {
        added.next = nodes[last].next;
        added.prev = last;
        nodes[nodes[last].next].prev = node;
        nodes[last].next = node;
    }
    return node;
}

void Triangulator::RemoveNode(int node) {
    const Node& p = nodes[node];
    nodes[p.next].prev = p.prev;
    nodes[p.prev].next = p.next;
    if (p.prevZ >= 0) nodes[p.prevZ].nextZ = p.nextZ;
    if (p.nextZ >= 0) nodes[p.nextZ].prevZ = p.prevZ;
}

// Unlinks repeated and collinear points between start and end. Each removal
// steps back one point, so the walk ends one lap after the last removal.
int Triangulator::FilterPoints(int start, int end) {
    if (start < 0) return start;
    if (end < 0) end = start;
    int p = start;
    bool again = false;
    do {
        again = false;
        const int next = nodes[p].next;
        if (Equal(p, next) || Cross(nodes[p].prev, p, next) == 0.0) {
            RemoveNode(p);
            p = end = nodes[p].prev;
            if (p == nodes[p].next) break;
            again = true;
        } else {
            p = next;
        }
    } while (again || p != end);
    return end;
}

// Joins every hole to the outer ring by a pair of edges to a point of the
// ring it can see, leftmost holes first, so one ring remains.
int Triangulator::EliminateHoles(std::span<const TriangulatorRing> rings, int outer) {
    std::vector<int> holes;
    auto offset = static_cast<uint32_t>(rings[0].size());
    for (size_t i = 1; i < rings.size(); ++i) {
        const int list = BuildRing(rings[i], offset, false);
        offset += static_cast<uint32_t>(rings[i].size());
        if (list < 0) continue;
        int leftmost = list, p = list;
        do {
            if (nodes[p].x < nodes[leftmost].x || (nodes[p].x == nodes[leftmost].x && nodes[p].y < nodes[leftmost].y))
                leftmost = p;
            p = nodes[p].next;
        } while (p != list);
        // A bridge from a hole outside the outer ring would cross the ring.
        if (InsideOrOnRing(rings[0], {nodes[leftmost].x, nodes[leftmost].y})) holes.push_back(leftmost);
    }
    std::sort(holes.begin(), holes.end(), [this](int a, int b) {
        return nodes[a].x < nodes[b].x || (nodes[a].x == nodes[b].x && nodes[a].y < nodes[b].y);
    });
    for (const int hole : holes) {
        const int bridge = FindHoleBridge(hole, outer);
        if (bridge < 0) continue;
        const int bridgeBack = SplitPolygon(bridge, hole);
        FilterPoints(bridgeBack, nodes[bridgeBack].next);
        outer = FilterPoints(bridge, nodes[bridge].next);
    }
    return outer;
}

// The outer point the hole's leftmost point is joined to: the nearer end of
// the first edge a ray to -x meets, or a reflex point inside the triangle
// that ray spans, the one at the smallest angle to the ray.
int Triangulator::FindHoleBridge(int hole, int outer) const {
    const double hx = nodes[hole].x, hy = nodes[hole].y;
    double qx = -INFINITY;
    int m = -1;
    int p = outer;
    do {
        const Node& a = nodes[p];
        const Node& b = nodes[a.next];
        if (hy <= a.y && hy >= b.y && b.y != a.y) {
            const double x = a.x + (hy - a.y) * (b.x - a.x) / (b.y - a.y);
            if (x <= hx && x > qx) {
                qx = x;
                m = a.x < b.x ? p : a.next;
                if (x == hx) return m; // the hole touches this edge
            }
        }
        p = a.next;
    } while (p != outer);
    if (m < 0) return -1;

    const int stop = m;
    const double mx = nodes[m].x, my = nodes[m].y;
    double tanMin = INFINITY;
    p = m;
    do {
        const Node& n = nodes[p];
        if (hx >= n.x && n.x >= mx && hx != n.x &&
            InTriangle(hy < my ? hx : qx, hy, mx, my, hy < my ? qx : hx, hy, n.x, n.y)) {
            const double tan = std::abs(hy - n.y) / (hx - n.x);
            if (LocallyInside(p, hole) &&
                (tan < tanMin ||
                 (tan == tanMin && (n.x > nodes[m].x || (n.x == nodes[m].x && SectorContainsSector(m, p)))))) {
                m = p;
                tanMin = tan;
            }
        }
        p = n.next;
    } while (p != stop);
    return m;
}

// Cuts the ring along a–b into two rings; returns b's copy, which starts the
// second ring (a's copy follows it).
int Triangulator::SplitPolygon(int a, int b) {
    const int a2 = static_cast<int>(nodes.size());
    nodes.push_back(Node{nodes[a].x, nodes[a].y, nodes[a].index});
    const int b2 = static_cast<int>(nodes.size());
    nodes.push_back(Node{nodes[b].x, nodes[b].y, nodes[b].index});
    const int an = nodes[a].next;
    const int bp = nodes[b].prev;
    nodes[a].next = b;
    nodes[b].prev = a;
    nodes[a2].next = an;
    nodes[an].prev = a2;
    nodes[b2].next = a2;
    nodes[a2].prev = b2;
    nodes[bp].next = b2;
    nodes[b2].prev = bp;
    return b2;
}

// Walks the ring clipping ears. A lap without an ear hands the ring on to
// the next pass instead of recursing, so deep splits cannot exhaust the stack.
void Triangulator::ClipEars(int ear, int pass) {
    if (ear < 0) return;
    if (pass == 0 && zOrdered) IndexByZOrder(ear);
    int stop = ear;
    while (nodes[ear].prev != nodes[ear].next) {
        const int prev = nodes[ear].prev;
        const int next = nodes[ear].next;
        if (zOrdered ? IsEarZOrdered(ear) : IsEar(ear)) {
            Emit(prev, ear, next);
            RemoveNode(ear);
            // Going on past the next point leaves fewer slivers.
            ear = stop = nodes[next].next;
            continue;
        }
        ear = next;
        if (ear != stop) continue;
        if (pass == 0) {
            queue.push_back({FilterPoints(ear), 1});
        } else if (pass == 1) {
            queue.push_back({CureLocalIntersections(FilterPoints(ear)), 2});
        } else {
            SplitAndQueue(ear);
        }
        return;
    }
}

bool Triangulator::IsEar(int ear) const {
    const int a = nodes[ear].prev, c = nodes[ear].next;
    if (Cross(a, ear, c) <= 0.0) return false; // reflex or flat
    for (int p = nodes[c].next; p != a; p = nodes[p].next)
        if (BlocksEar(p, a, ear, c)) return false;
    return true;
}

// As IsEar, looking only at points whose z-order key lies within the keys
// of the triangle's box corners, walking from the ear both ways.
bool Triangulator::IsEarZOrdered(int ear) const {
    const int a = nodes[ear].prev, c = nodes[ear].next;
    if (Cross(a, ear, c) <= 0.0) return false;
    const Node &na = nodes[a], &nb = nodes[ear], &nc = nodes[c];
    const double x0 = std::min({na.x, nb.x, nc.x}), y0 = std::min({na.y, nb.y, nc.y});
    const double x1 = std::max({na.x, nb.x, nc.x}), y1 = std::max({na.y, nb.y, nc.y});
    const uint32_t minZ = ZOrder(x0, y0), maxZ = ZOrder(x1, y1);
    const auto blocks = [&](int p) {
        const Node& n = nodes[p];
        return p != a && p != c && n.x >= x0 && n.x <= x1 && n.y >= y0 && n.y <= y1 && BlocksEar(p, a, ear, c);
    };
    int p = nb.prevZ, n = nb.nextZ;
    while (p >= 0 && nodes[p].z >= minZ && n >= 0 && nodes[n].z <= maxZ) {
        if (blocks(p) || blocks(n)) return false;
        p = nodes[p].prevZ;
        n = nodes[n].nextZ;
    }
    for (; p >= 0 && nodes[p].z >= minZ; p = nodes[p].prevZ)
        if (blocks(p)) return false;
    for (; n >= 0 && nodes[n].z <= maxZ; n = nodes[n].nextZ)
        if (blocks(n)) return false;
    return true;
}

// A reflex or flat point inside the ear (or on its edges) keeps it from
// being cut. A point on the ear's first corner is a copy made by a bridge and
// does not count.
bool Triangulator::BlocksEar(int p, int a, int b, int c) const {
    const Node &np = nodes[p], &na = nodes[a], &nb = nodes[b], &nc = nodes[c];
    if (np.x == na.x && np.y == na.y) return false;
    return InTriangle(na.x, na.y, nb.x, nb.y, nc.x, nc.y, np.x, np.y) && Cross(np.prev, p, np.next) <= 0.0;
}

// Where two edges one apart cross (a loop of the outline folding over
// itself), cuts the small triangle there and drops its middle points.
int Triangulator::CureLocalIntersections(int start) {
    if (start < 0) return start;
    int p = start;
    do {
        const int a = nodes[p].prev;
        const int pn = nodes[p].next;
        const int b = nodes[pn].next;
        if (!Equal(a, b) && SegmentsMeet(PointOf(a), PointOf(p), PointOf(pn), PointOf(b)) && LocallyInside(a, b) && LocallyInside(b, a)) {
            Emit(a, p, b);
            RemoveNode(p);
            RemoveNode(pn);
            p = start = b;
        }
        p = nodes[p].next;
    } while (p != start);
    return FilterPoints(p);
}

// Finds a diagonal that lies inside the ring and cuts the ring in two along
// it; both halves start over. Gives up when the work budget is spent.
void Triangulator::SplitAndQueue(int start) {
    int count = 0;
    int p = start;
    do {
        ++count;
        p = nodes[p].next;
    } while (p != start);
    int a = start;
    do {
        for (int b = nodes[nodes[a].next].next; b != nodes[a].prev; b = nodes[b].next) {
            splitBudget -= count;
            if (splitBudget < 0) return;
            if (nodes[a].index == nodes[b].index || !IsValidDiagonal(a, b)) continue;
            int c = SplitPolygon(a, b);
            a = FilterPoints(a, nodes[a].next);
            c = FilterPoints(c, nodes[c].next);
            queue.push_back({a, 0});
            queue.push_back({c, 0});
            return;
        }
        a = nodes[a].next;
    } while (a != start);
}

void Triangulator::IndexByZOrder(int start) {
    sortScratch.clear();
    int p = start;
    do {
        nodes[p].z = ZOrder(nodes[p].x, nodes[p].y);
        sortScratch.push_back(p);
        p = nodes[p].next;
    } while (p != start);
    std::sort(sortScratch.begin(), sortScratch.end(), [this](int a, int b) { return nodes[a].z < nodes[b].z; });
    for (size_t i = 0; i < sortScratch.size(); ++i) {
        nodes[sortScratch[i]].prevZ = i > 0 ? sortScratch[i - 1] : -1;
        nodes[sortScratch[i]].nextZ = i + 1 < sortScratch.size() ? sortScratch[i + 1] : -1;
    }
}

// Interleaves the bits of the point's 15-bit cell coordinates.
uint32_t Triangulator::ZOrder(double x, double y) const {
    const double cx = std::clamp((x - minX) * invSize, 0.0, 32767.0);
    const double cy = std::clamp((y - minY) * invSize, 0.0, 32767.0);
    return SpreadBits(static_cast<uint32_t>(cx)) | (SpreadBits(static_cast<uint32_t>(cy)) << 1);
}

bool Triangulator::IsValidDiagonal(int a, int b) const {
    const Node &na = nodes[a], &nb = nodes[b];
    if (nodes[na.next].index == nb.index || nodes[na.prev].index == nb.index || IntersectsPolygon(a, b)) return false;
    const bool visible = LocallyInside(a, b) && LocallyInside(b, a) && MiddleInside(a, b) &&
                         (Cross(na.prev, a, nb.prev) != 0.0 || Cross(a, nb.prev, b) != 0.0);
    const bool zeroLength = Equal(a, b) && Cross(na.prev, a, na.next) < 0.0 && Cross(nb.prev, b, nb.next) < 0.0;
    return visible || zeroLength;
}

bool Triangulator::IntersectsPolygon(int a, int b) const {
    const uint32_t ia = nodes[a].index, ib = nodes[b].index;
    int p = a;
    do {
        const int q = nodes[p].next;
        if (nodes[p].index != ia && nodes[q].index != ia && nodes[p].index != ib && nodes[q].index != ib &&
            SegmentsMeet(PointOf(p), PointOf(q), PointOf(a), PointOf(b)))
            return true;
        p = q;
    } while (p != a);
    return false;
}

// Whether the diagonal a–b leaves a into the ring's inside.
bool Triangulator::LocallyInside(int a, int b) const {
    const Node& n = nodes[a];
    if (Cross(n.prev, a, n.next) > 0.0) return Cross(a, b, n.next) <= 0.0 && Cross(a, n.prev, b) <= 0.0;
    return Cross(a, b, n.prev) > 0.0 || Cross(a, n.next, b) > 0.0;
}

bool Triangulator::MiddleInside(int a, int b) const {
    const double px = (nodes[a].x + nodes[b].x) / 2.0, py = (nodes[a].y + nodes[b].y) / 2.0;
    bool inside = false;
    int p = a;
    do {
        const Node& u = nodes[p];
        const Node& v = nodes[u.next];
        if ((u.y > py) != (v.y > py) && v.y != u.y && px < (v.x - u.x) * (py - u.y) / (v.y - u.y) + u.x)
            inside = !inside;
        p = u.next;
    } while (p != a);
    return inside;
}

bool Triangulator::SectorContainsSector(int m, int p) const {
    return Cross(nodes[m].prev, m, nodes[p].prev) > 0.0 && Cross(nodes[p].next, m, nodes[m].next) > 0.0;
}

// Twice the signed area of the triangle pqr, positive when counter-clockwise.
double Triangulator::Cross(int p, int q, int r) const {
    const Node &a = nodes[p], &b = nodes[q], &c = nodes[r];
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

TriangulatorPoint Triangulator::PointOf(int node) const { return {nodes[node].x, nodes[node].y}; }

bool Triangulator::Equal(int a, int b) const { return nodes[a].x == nodes[b].x && nodes[a].y == nodes[b].y; }

void Triangulator::Emit(int a, int b, int c) {
    indices.push_back(nodes[a].index);
    indices.push_back(nodes[b].index);
    indices.push_back(nodes[c].index);
}

} // namespace platform
