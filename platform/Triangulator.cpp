#include "platform/Triangulator.h"

#include "platform/TriangulatorGeometry.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace platform {

namespace {

// Rings up to this long may try every diagonal (within the work budget);
// longer ones this many.
constexpr int kEverySplitUpTo = 256;
constexpr int kLongRingSplitTries = 64;

// What one call may spend on `points` points: about n log n, with room for
// the handful of laps a small glyph outline needs.
int64_t WorkAllowance(size_t points) {
    const auto n = static_cast<int64_t>(points);
    return Triangulator::kWorkPerPointLog * (n + 16) * (std::bit_width(points) + 4);
}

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

// Whether the segments p1–q1 and p2–q2 meet, touching included.
bool SegmentsMeet(const TriangulatorPoint& p1, const TriangulatorPoint& q1, const TriangulatorPoint& p2,
                  const TriangulatorPoint& q2) {
    const int o1 = Orientation(p1, q1, p2), o2 = Orientation(p1, q1, q2);
    const int o3 = Orientation(p2, q2, p1), o4 = Orientation(p2, q2, q1);
    return (o1 != o2 && o3 != o4) || (o1 == 0 && OnSegment(p1, p2, q1)) || (o2 == 0 && OnSegment(p1, q2, q1)) ||
           (o3 == 0 && OnSegment(p2, p1, q2)) || (o4 == 0 && OnSegment(p2, q1, q2));
}

} // namespace

const std::vector<uint32_t>& Triangulator::Triangulate(std::span<const TriangulatorRing> rings,
                                                       TriangulatorBudget* budget) {
    indices.clear();
    nodes.clear();
    queue.clear();
    unindexed.clear();
    index.Clear();
    indexed = false;
    ringCount = 1;
    size_t points = 0;
    for (const TriangulatorRing& ring : rings) points += ring.size();
    workLeft = WorkAllowance(points);
    if (budget) workLeft = std::min(workLeft, std::max<int64_t>(budget->work, 0));
    const int64_t granted = workLeft;
    nodes.reserve(points + 2 * rings.size());
    if (!rings.empty() && workLeft > 0) {
        int outer = BuildRing(rings[0], 0, true);
        if (outer >= 0 && rings.size() > 1) outer = EliminateHoles(rings, outer);
        if (outer >= 0) {
            if (nodes.size() >= indexFrom) BuildIndex();
            queue.push_back({outer, 0});
        }
    }
    while (!queue.empty()) {
        const Work work = queue.back();
        queue.pop_back();
        ClipEars(work.ear, work.pass);
    }
    if (budget) budget->work -= granted - workLeft;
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
    if (nodes[last].next == nodes[last].prev) { // two points or fewer
        DropRing(last);
        return -1;
    }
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
    Node& p = nodes[node];
    nodes[p.next].prev = p.prev;
    nodes[p.prev].next = p.next;
    p.removed = true;
    if (gridded) GridEdge(p.prev); // its edge now reaches further
    if (!indexed) return;
    index.SetLive(node, false);
    Refresh(p.prev);
    Refresh(p.next);
}

// Marks a ring that will not be clipped, so no index ever holds its points.
void Triangulator::DropRing(int start) {
    int p = start;
    do {
        nodes[p].removed = true;
        p = nodes[p].next;
    } while (p != start);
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
        Spend(1);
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
    nodes[a2].ring = nodes[a].ring;
    nodes[b2].ring = nodes[b].ring;
    if (indexed) {
        // The copies join the index at its next rebuild; until then every
        // ear test looks at them one by one.
        for (const int copy : {a2, b2}) {
            nodes[copy].listed = true;
            unindexed.push_back(copy);
        }
        Refresh(a);
        Refresh(b);
    }
    return b2;
}

// Walks the ring's convex corners clipping ears; reflex and flat corners are
// kept out of the walk, so a long straight or hollow stretch is not crossed
// again after every ear. A lap without an ear hands the ring on to the next
// pass instead of recursing, so deep splits cannot exhaust the stack.
void Triangulator::ClipEars(int start, int pass) {
    if (start < 0) return;
    int alive = start; // a point of the ring that is still in it
    int ear = LinkConvexCorners(start);
    int stop = ear;
    while (ear >= 0 && nodes[alive].prev != nodes[alive].next) {
        if (workLeft <= 0) return; // the rest stays open
        const int prev = nodes[ear].prev;
        const int next = nodes[ear].next;
        if (indexed ? IsEarIndexed(ear) : IsEar(ear)) {
            Emit(prev, ear, next);
            alive = prev;
            ear = stop = ClipConvexCorner(ear);
            continue;
        }
        ear = nodes[ear].nextConvex;
        if (ear == stop) break;
    }
    if (nodes[alive].prev == nodes[alive].next) return; // all clipped
    if (pass == 0) {
        queue.push_back({FilterPoints(alive), 1});
    } else if (pass == 1) {
        queue.push_back({CureLocalIntersections(FilterPoints(alive)), 2});
    } else {
        SplitAndQueue(alive);
    }
}

// Links the ring's convex corners in ring order; the first of them, or -1.
int Triangulator::LinkConvexCorners(int start) {
    int first = -1, last = -1;
    int p = start;
    do {
        Spend(1);
        Node& n = nodes[p];
        n.prevConvex = n.nextConvex = -1;
        if (IsConvex(p)) {
            InsertConvex(p, last);
            if (first < 0) first = p;
            last = p;
        }
        p = n.next;
    } while (p != start);
    return first;
}

// Clips the ear's corner and brings its two neighbours into or out of the
// convex walk; returns where the walk goes on: past the next point, which
// leaves fewer slivers than clipping a fan around it. -1 when no convex
// corner is left.
int Triangulator::ClipConvexCorner(int ear) {
    const int a = nodes[ear].prev, c = nodes[ear].next;
    int left = nodes[ear].prevConvex; // the convex corner at or before a
    if (left == ear) left = -1;
    UnlinkConvex(ear);
    RemoveNode(ear);
    if (IsConvex(a)) {
        if (nodes[a].nextConvex < 0) InsertConvex(a, left);
        left = a;
    } else if (nodes[a].nextConvex >= 0) {
        const int before = nodes[a].prevConvex;
        UnlinkConvex(a);
        left = before == a ? -1 : before;
    }
    if (IsConvex(c)) {
        if (nodes[c].nextConvex < 0) InsertConvex(c, left);
        return nodes[c].nextConvex;
    }
    if (nodes[c].nextConvex >= 0) {
        const int after = nodes[c].nextConvex;
        UnlinkConvex(c);
        return after == c ? -1 : after;
    }
    return left < 0 ? -1 : nodes[left].nextConvex;
}

// Puts the corner after `after` in the circular list of convex corners, or
// alone in a new list when `after` is -1.
void Triangulator::InsertConvex(int node, int after) {
    Node& n = nodes[node];
    if (after < 0) {
        n.prevConvex = n.nextConvex = node;
        return;
    }
    n.prevConvex = after;
    n.nextConvex = nodes[after].nextConvex;
    nodes[n.nextConvex].prevConvex = node;
    nodes[after].nextConvex = node;
}

void Triangulator::UnlinkConvex(int node) {
    Node& n = nodes[node];
    if (n.nextConvex != node) {
        nodes[n.prevConvex].nextConvex = n.nextConvex;
        nodes[n.nextConvex].prevConvex = n.prevConvex;
    }
    n.prevConvex = n.nextConvex = -1;
}

bool Triangulator::IsConvex(int node) const { return Cross(nodes[node].prev, node, nodes[node].next) > 0.0; }

// The plain test against every point of the ring, for rings too short to
// be worth an index; it counts as one step of work whatever their length.
bool Triangulator::IsEar(int ear) {
    const int a = nodes[ear].prev, c = nodes[ear].next;
    Spend(1);
    if (Cross(a, ear, c) <= 0.0) return false; // reflex or flat
    for (int p = nodes[c].next; p != a; p = nodes[p].next)
        if (BlocksEar(p, a, ear, c)) return false;
    return true;
}

// As IsEar, asking the index for the points of this ring inside the
// triangle; points made since the index was built are tested one by one.
bool Triangulator::IsEarIndexed(int ear) {
    if (unindexed.size() > 64 + index.Size() / 4) BuildIndex();
    const int a = nodes[ear].prev, c = nodes[ear].next;
    int64_t visits = 1;
    const auto blocks = [&](int p) {
        const Node& n = nodes[p];
        return !n.removed && n.ring == nodes[ear].ring && p != a && p != ear && p != c && BlocksEar(p, a, ear, c);
    };
    int blocker = -1;
    if (Cross(a, ear, c) <= 0.0) {
        blocker = ear; // reflex or flat: no triangle to test
    } else if (nodes[ear].blocker >= 0 && blocks(nodes[ear].blocker)) {
        // What kept this corner from being an ear on the last lap mostly still does.
        blocker = nodes[ear].blocker;
    } else {
        const Node &na = nodes[a], &nb = nodes[ear], &nc = nodes[c];
        blocker = index.FindInTriangle(na.x, na.y, nb.x, nb.y, nc.x, nc.y, visits, blocks);
        for (size_t k = 0; k < unindexed.size() && blocker < 0; ++k, ++visits)
            if (blocks(unindexed[k])) blocker = unindexed[k];
        nodes[ear].blocker = blocker;
    }
    Spend(visits);
    return blocker < 0;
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
        Spend(1);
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
// it; both halves start over. Diagonals from a corner to the point that last
// kept it from being an ear come first: in a ring that does not cross itself
// such a point is usually in plain sight. Then every pair is tried, as long
// as the work budget lasts. Each try walks the ring, so a long ring gets a
// fixed number of tries: one that still has no ear after its local crossings
// were cut is tangled all over, and no diagonal would help it much.
void Triangulator::SplitAndQueue(int start) {
    int count = 0;
    int p = start;
    do {
        ++count;
        p = nodes[p].next;
    } while (p != start);
    Spend(count);
    int tries = count > kEverySplitUpTo ? kLongRingSplitTries : std::numeric_limits<int>::max();
    const auto tryDiagonal = [&](int a, int b) {
        if (b == nodes[a].next || b == nodes[a].prev) return false;
        --tries;
        return TrySplit(a, b, count);
    };
    int a = start;
    do {
        const int b = nodes[a].blocker;
        if (b >= 0 && !nodes[b].removed && nodes[b].ring == nodes[a].ring && tryDiagonal(a, b)) return;
        if (workLeft <= 0 || tries <= 0) return;
        a = nodes[a].next;
    } while (a != start);
    do {
        for (int b = nodes[nodes[a].next].next; b != nodes[a].prev; b = nodes[b].next) {
            if (tryDiagonal(a, b)) return;
            if (workLeft <= 0 || tries <= 0) return;
        }
        a = nodes[a].next;
    } while (a != start);
}

// Splits along a–b when that is a diagonal inside the ring, queueing both
// halves; `count` is the ring's length, what checking the diagonal costs.
bool Triangulator::TrySplit(int a, int b, int count) {
    Spend(count);
    if (nodes[a].index == nodes[b].index || !IsValidDiagonal(a, b)) return false;
    int c = SplitPolygon(a, b);
    RenumberSmallerRing(a, c);
    a = FilterPoints(a, nodes[a].next);
    c = FilterPoints(c, nodes[c].next);
    queue.push_back({a, 0});
    queue.push_back({c, 0});
    return true;
}

// Gives the smaller of the rings through a and b a ring number of its own.
// Walking both at once finds it in steps of its size, so repeated splits
// cost n log n in all.
void Triangulator::RenumberSmallerRing(int a, int b) {
    int p = nodes[a].next, q = nodes[b].next;
    while (p != a && q != b) {
        p = nodes[p].next;
        q = nodes[q].next;
    }
    const int smaller = p == a ? a : b;
    const int ring = ringCount++;
    p = smaller;
    do {
        Spend(1);
        nodes[p].ring = ring;
        p = nodes[p].next;
    } while (p != smaller);
}

// Indexes the points that can block an ear: reflex and flat corners. Clipping
// only ever makes a corner sharper, so those are nearly all there will be;
// the rest, and split copies, are kept beside the index, which is rebuilt
// when they grow too many to test one by one.
void Triangulator::BuildIndex() {
    indexScratch.clear();
    for (size_t i = 0; i < nodes.size(); ++i) {
        nodes[i].listed = false;
        const int node = static_cast<int>(i);
        if (!nodes[i].removed && !IsConvex(node)) indexScratch.push_back({node, nodes[i].x, nodes[i].y});
    }
    Spend(static_cast<int64_t>(nodes.size() + indexScratch.size() * std::bit_width(indexScratch.size())));
    index.Build(indexScratch, nodes.size());
    unindexed.clear();
    indexed = true;
    for (const TriangulatorIndexPoint& p : indexScratch) index.SetLive(p.id, true);
}

// A point blocks ears while it is reflex or flat; only those are live.
void Triangulator::Refresh(int node) {
    Node& n = nodes[node];
    const bool blocks = !n.removed && !IsConvex(node);
    if (index.Contains(node)) {
        index.SetLive(node, blocks);
    } else if (blocks && !n.listed) {
        n.listed = true;
        unindexed.push_back(node);
    }
}

bool Triangulator::Spend(int64_t work) {
    workLeft -= work;
    return workLeft > 0;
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
