// Pairing the edges of two outlines. The table is the one a plain walk gives
// (halve the longest edge, first of equal lengths, one at a time; sort the
// source edges by distance from the centre, largest first, keeping the order
// of equal ones; pair each with the nearest free destination edge, lowest
// index of equal distances; grow runs along joined edges), found in about
// n log n steps instead of n squared:
// - the splits: the halves of an edge are equally long and shorter than it,
//   so each original edge is halved level by level, left to right; a heap of
//   the originals by their next length (then by list order) orders the
//   splits, and the list is rebuilt once;
// - the order: a stable sort;
// - the nearest free edge: a tree over the destination midpoints.
#include "nimbar/effects/morph/EdgeMorph.h"

#include "nimbar/effects/morph/FreePointTree.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

namespace {

int IndexOf(float stored) { return static_cast<int>(stored); }

const EdgePoint& StartOf(const nanoSVG2Edge& outline, int edge) {
    return outline.points[static_cast<size_t>(IndexOf(outline.edges[static_cast<size_t>(edge)].start))];
}
const EdgePoint& EndOf(const nanoSVG2Edge& outline, int edge) {
    return outline.points[static_cast<size_t>(IndexOf(outline.edges[static_cast<size_t>(edge)].end))];
}

glm::vec2 Midpoint(const nanoSVG2Edge& outline, int edge) {
    const EdgePoint& a = StartOf(outline, edge);
    const EdgePoint& b = EndOf(outline, edge);
    return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f};
}

// ---------------------------------------------------------------------------
// Splitting

// One edge of the split trees: an original edge, or a half of a split one.
struct SplitNode {
    int32_t start = 0; // point indices
    int32_t end = 0;
    int32_t left = -1; // halves once split
    int32_t right = -1;
    float length = 0.0f; // squared; a half has a quarter of its edge's
};

// The squared length of an edge; one that is not a finite number counts as 0.
float SquaredLength(const nanoSVG2Edge& outline, int edge) {
    const EdgePoint& a = StartOf(outline, edge);
    const EdgePoint& b = EndOf(outline, edge);
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length = dx * dx + dy * dy;
    return std::isfinite(length) ? length : 0.0f;
}

class EdgeSplitter {
public:
    explicit EdgeSplitter(nanoSVG2Edge& outline_) : outline(outline_) {
        const auto count = static_cast<size_t>(outline.edgeCount);
        levels.resize(count);
        nodes.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            const EdgeRecord& e = outline.edges[i];
            nodes.push_back(SplitNode{IndexOf(e.start), IndexOf(e.end), -1, -1, SquaredLength(outline, static_cast<int>(i))});
            levels[i].nodes.push_back(static_cast<int32_t>(i));
        }
    }

    void Split(int count) {
        // The next edge to halve of each original: its longest, leftmost one.
        std::priority_queue<Candidate> heap;
        for (size_t i = 0; i < levels.size(); ++i) heap.push({nodes[i].length, static_cast<int32_t>(i)});
        for (; count > 0; --count) {
            const Candidate top = heap.top();
            if (!(top.length > 0.0f)) return SplitFirstEdge(count); // every edge left has no length
            heap.pop();
            Level& level = levels[static_cast<size_t>(top.original)];
            Halve(level.nodes[level.next], level.nodes);
            ++level.next;
            heap.push({nodes[static_cast<size_t>(level.nodes[level.next])].length, top.original});
        }
    }

    // The edge list in list order, each original's halves in its place.
    void Rebuild() {
        std::vector<EdgeRecord> edges;
        edges.reserve(nodes.size());
        std::vector<int32_t> stack;
        for (size_t i = 0; i < levels.size(); ++i) {
            stack.assign(1, static_cast<int32_t>(i));
            while (!stack.empty()) {
                const SplitNode& node = nodes[static_cast<size_t>(stack.back())];
                stack.pop_back();
                if (node.left < 0) {
                    edges.push_back(EdgeRecord{static_cast<float>(node.start), static_cast<float>(node.end), 0.0f});
                    continue;
                }
                stack.push_back(node.right);
                stack.push_back(node.left);
            }
        }
        outline.edges.swap(edges);
        outline.edgeCount = static_cast<int>(outline.edges.size());
        outline.pointCount = static_cast<int>(outline.points.size());
    }

private:
    struct Candidate {
        float length;
        int32_t original;
        // The heap's top is the longest; of equal lengths, the first in the list.
        bool operator<(const Candidate& other) const {
            return length < other.length || (length == other.length && original > other.original);
        }
    };
    // An original's edges in the order they are halved: each level left to right.
    struct Level {
        std::vector<int32_t> nodes;
        size_t next = 0;
    };

    void Halve(int32_t id, std::vector<int32_t>& queue) {
        const SplitNode node = nodes[static_cast<size_t>(id)];
        const EdgePoint a = outline.points[static_cast<size_t>(node.start)];
        const EdgePoint b = outline.points[static_cast<size_t>(node.end)];
        const auto middle = static_cast<int32_t>(outline.points.size());
        outline.points.push_back(EdgePoint{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, 0});
        const float half = node.length * 0.25f;
        const auto left = static_cast<int32_t>(nodes.size());
        nodes.push_back(SplitNode{node.start, middle, -1, -1, half});
        nodes.push_back(SplitNode{middle, node.end, -1, -1, half});
        nodes[static_cast<size_t>(id)].left = left;
        nodes[static_cast<size_t>(id)].right = left + 1;
        queue.push_back(left);
        queue.push_back(left + 1);
    }

    // Once no edge has a length, the first edge of the list is halved each time.
    void SplitFirstEdge(int count) {
        std::vector<int32_t> unused;
        int32_t first = 0;
        while (nodes[static_cast<size_t>(first)].left >= 0) first = nodes[static_cast<size_t>(first)].left;
        for (; count > 0; --count) {
            Halve(first, unused);
            first = nodes[static_cast<size_t>(first)].left;
            unused.clear();
        }
    }

    nanoSVG2Edge& outline;
    std::vector<SplitNode> nodes; // the originals first, at their edge indices
    std::vector<Level> levels;    // one per original
};

// ---------------------------------------------------------------------------
// Pairing

struct SourceRecord {
    glm::vec2 midpoint;
    float distance; // squared, from the centre
    int32_t edge;
};

// Distances that are not a number sort last, so the order stays strict.
float SortKey(float distance) { return std::isnan(distance) ? -1.0f : distance; }

class EdgePairing {
public:
    EdgePairing(const nanoSVG2Edge& source_, const nanoSVG2Edge& destination_, std::vector<EdgePair>& pairs_, int n_)
        : source(source_), destination(destination_), pairs(pairs_), n(n_), sourcePaired(static_cast<size_t>(n_), 0),
          destinationPaired(static_cast<size_t>(n_), 0), free(DestinationMidpoints()) {}

    void Run() {
        for (const SourceRecord& record : SortedSources()) {
            const int i = record.edge;
            if (sourcePaired[static_cast<size_t>(i)]) continue;
            const int j = free.Nearest(record.midpoint);
            if (!TryPair(i, j, i, j)) continue;
            for (const glm::ivec2 direction : {glm::ivec2(1, 1), glm::ivec2(1, -1), glm::ivec2(-1, -1), glm::ivec2(-1, 1)}) {
                int a = i, b = j;
                for (int k = 1; TryPair(a, b, i + direction.x * k, j + direction.y * k); ++k) {
                    a = i + direction.x * k;
                    b = j + direction.y * k;
                }
            }
        }
    }

private:
    std::vector<glm::vec2> DestinationMidpoints() const {
        std::vector<glm::vec2> midpoints(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) midpoints[static_cast<size_t>(i)] = Midpoint(destination, i);
        return midpoints;
    }

    std::vector<SourceRecord> SortedSources() const {
        std::vector<SourceRecord> records(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            const glm::vec2 m = Midpoint(source, i);
            records[static_cast<size_t>(i)] = {m, m.x * m.x + m.y * m.y, i};
        }
        std::stable_sort(records.begin(), records.end(), [](const SourceRecord& a, const SourceRecord& b) {
            return SortKey(a.distance) > SortKey(b.distance);
        });
        return records;
    }

    bool InRange(int edge) const { return edge >= 0 && edge < n; }

    // Whether an end of edge c meets an end of edge a.
    static bool Joined(const nanoSVG2Edge& outline, int a, int c) {
        const EdgePoint& c0 = StartOf(outline, c);
        const EdgePoint& c1 = EndOf(outline, c);
        const EdgePoint& a0 = StartOf(outline, a);
        const EdgePoint& a1 = EndOf(outline, a);
        return EdgeMorph::PointsCoincide(c0, a0) || EdgeMorph::PointsCoincide(c0, a1) ||
               EdgeMorph::PointsCoincide(c1, a0) || EdgeMorph::PointsCoincide(c1, a1);
    }

    // Pairs source edge c with destination edge d; a run step (a != c) only
    // when both continue the pair (a, b) made before.
    bool TryPair(int a, int b, int c, int d) {
        if (!InRange(a) || !InRange(b) || !InRange(c) || !InRange(d)) return false;
        if (sourcePaired[static_cast<size_t>(c)] || destinationPaired[static_cast<size_t>(d)]) return false;
        if (a != c && !(Joined(source, a, c) && Joined(destination, b, d))) return false;
        const EdgeRecord& sc = source.edges[static_cast<size_t>(c)];
        const EdgeRecord& dd = destination.edges[static_cast<size_t>(d)];
        const int f = IndexOf(sc.start), g = IndexOf(sc.end);
        int h = IndexOf(dd.start), l = IndexOf(dd.end);
        const EdgePoint &pf = source.points[static_cast<size_t>(f)], &pg = source.points[static_cast<size_t>(g)];
        const EdgePoint &ph = destination.points[static_cast<size_t>(h)], &pl = destination.points[static_cast<size_t>(l)];
        // A destination edge running against its source edge is taken the other way round.
        if ((pg.x - pf.x) * (pl.x - ph.x) + (pg.y - pf.y) * (pl.y - ph.y) < 0.0f) std::swap(h, l);
        pairs[static_cast<size_t>(c)] = EdgePair{f, h, g, l};
        sourcePaired[static_cast<size_t>(c)] = 1;
        destinationPaired[static_cast<size_t>(d)] = 1;
        free.Take(d);
        return true;
    }

    const nanoSVG2Edge& source;
    const nanoSVG2Edge& destination;
    std::vector<EdgePair>& pairs;
    int n;
    std::vector<uint8_t> sourcePaired;
    std::vector<uint8_t> destinationPaired;
    FreePointTree free;
};

} // namespace

void EdgeMorph::SplitLongestEdges(nanoSVG2Edge& outline, int count) {
    if (count <= 0 || outline.edgeCount <= 0) return;
    EdgeSplitter splitter(outline);
    splitter.Split(count);
    splitter.Rebuild();
}

void EdgeMorph::Pair() {
    pairs.clear();
    N = 0;
    if (source.edgeCount <= 0 || destination.edgeCount <= 0) return;
    N = std::max(source.edgeCount, destination.edgeCount);
    const glm::vec2 sourceCentre = Centroid(source);
    const glm::vec2 destinationCentre = Centroid(destination);
    Translate(source, -sourceCentre);
    Translate(destination, -destinationCentre);
    if (source.edgeCount < N) SplitLongestEdges(source, N - source.edgeCount);
    else if (destination.edgeCount < N) SplitLongestEdges(destination, N - destination.edgeCount);
    pairs.assign(static_cast<size_t>(N), EdgePair{});
    EdgePairing(source, destination, pairs, N).Run();
    Translate(source, sourceCentre);
    Translate(destination, destinationCentre);
}
