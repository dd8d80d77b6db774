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
// The points are sorted by z-order key and grouped into a balanced tree whose
// nodes keep the box of the points below them and how many of those are live.
// A query descends only into nodes that hold a live point and whose box may
// meet the triangle, so a long thin triangle across a large outline looks at
// the few points along its edges instead of every point in its box. Boxes are
// kept from the build: points that die leave them larger than needed, never
// too small. Points added after the build are not indexed (the caller keeps
// them aside); ids outside the index are ignored by SetLive.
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
    size_t Size() const { return slotIds.size(); }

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

    static Query MakeQuery(double ax, double ay, double bx, double by, double cx, double cy);
    static bool MayMeet(const Box& box, const Query& query);

    static constexpr size_t kLeafSize = 8;

    std::vector<int> slotIds;      // by z-order key
    std::vector<double> slotXY;    // x, y per slot
    std::vector<uint8_t> slotLive; // per slot
    std::vector<int> idSlots;      // slot of each id, -1 when not indexed
    std::vector<Box> boxes;        // tree nodes from 1; the leaves from leafBase on
    std::vector<int> liveCounts;   // per tree node
    size_t leafBase = 0;
    mutable std::vector<size_t> stack;
};

template <class Test>
int TriangulatorIndex::FindInTriangle(double ax, double ay, double bx, double by, double cx, double cy,
                                      int64_t& visits, Test&& test) const {
    if (slotIds.empty()) return -1;
    const Query query = MakeQuery(ax, ay, bx, by, cx, cy);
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
        const size_t last = std::min(first + kLeafSize, slotIds.size());
        for (size_t s = first; s < last; ++s) {
            ++visits;
            if (slotLive[s] && test(slotIds[s])) return slotIds[s];
        }
    }
    return -1;
}

} // namespace platform
