#pragma once
// Ear-clipping triangulation of a polygon with holes, for filled outlines.
//
//   platform::Triangulator triangulator;                // keep one to reuse its memory
//   std::vector<platform::TriangulatorRing> rings = {outer, hole1, hole2};
//   const std::vector<uint32_t>& indices = triangulator.Triangulate(rings);
//
// The first ring is the outer boundary, every further ring a hole. The result
// holds three indices per triangle into the rings' points taken one after the
// other (the first hole's first point follows the outer ring's last point).
// Every triangle is counter-clockwise (x right, y up), whichever direction the
// rings were given in, so a filled face looks towards +z.
//
// Nothing is reported as an error: rings that cannot be used give fewer
// triangles. Repeated and collinear points are skipped; a ring with a
// non-finite coordinate, fewer than three distinct points or no area is left
// out (an outer ring like that gives no triangles); a hole lying outside its
// outer ring is left out. Polygons that cross themselves get their local
// crossings cut off, then are split along diagonals; what remains without an
// ear after that stays open.
//
// Speed: the walk visits only convex corners; an ear test asks a k-d tree of
// the reflex corners (TriangulatorIndex.h) for one inside the triangle, so a
// comb or a long strip costs n log n rather than n squared; many holes are
// joined through a grid of the ring's edges (TriangulatorEdgeGrid.h); a long
// ring that still has no ear after its local crossings were cut (one
// tangled all over) gets a fixed number of split tries.
//
// Work is bounded: every ear test (by the tree nodes it visits) and every
// repair (dropping points, cutting crossings, splitting) is counted, and a
// call stops, leaving the rest open, when it has spent about n log n steps
// for its n points or the caller's shared budget, whichever is smaller. A
// caller that triangulates many polygons of one untrusted file hands the
// same budget to every call, so the file as a whole cannot buy a fresh
// allowance per polygon.
#include "platform/TriangulatorEdgeGrid.h"
#include "platform/TriangulatorIndex.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace platform {

// Work units a caller shares between calls (about one ear test or one point
// visited in a repair each).
struct TriangulatorBudget {
    int64_t work = 0;
};

struct TriangulatorPoint {
    double x = 0.0;
    double y = 0.0;
};

using TriangulatorRing = std::vector<TriangulatorPoint>;

class Triangulator {
public:
    // Rings of at least `indexFrom` points in all search their ears through
    // an index of the points (a k-d tree) instead of testing every
    // point; the default suits glyph outlines and artwork alike.
    explicit Triangulator(size_t indexFromPoints = kIndexFrom) : indexFrom(indexFromPoints) {}

    // `budget`, when given, is spent by this call and caps it.
    const std::vector<uint32_t>& Triangulate(std::span<const TriangulatorRing> rings,
                                             TriangulatorBudget* budget = nullptr);

    static constexpr size_t kIndexFrom = 32;
    // Work one call may spend per point and per doubling of the point count.
    static constexpr int64_t kWorkPerPointLog = 32;

private:
    // One point of the ring being clipped. The ring is a doubly linked list
    // in `nodes`; clipped points are unlinked, never erased, so links stay
    // valid. A split gives one of the two rings a new ring number, so index
    // lookups see only the points of the ring at hand.
    struct Node {
        double x = 0.0;
        double y = 0.0;
        uint32_t index = 0; // into the rings' points taken one after the other
        int prev = -1;
        int next = -1;
        int ring = 0;
        int prevConvex = -1; // the walk over the convex corners; -1 when not in it
        int nextConvex = -1;
        int blocker = -1; // the point that last kept this one from being an ear
        bool removed = false;
        bool listed = false; // in `unindexed`
    };

    // A ring waiting to be clipped and the pass it starts in: 0 as it is,
    // 1 after dropping repeated and collinear points, 2 after cutting off
    // local crossings.
    struct Work {
        int ear;
        int pass;
    };

    // Building the linked ring.
    int BuildRing(const TriangulatorRing& ring, uint32_t firstIndex, bool counterClockwise);
    int AddNode(uint32_t index, const TriangulatorPoint& point, int last);
    void RemoveNode(int node);
    void DropRing(int start);
    int FilterPoints(int start, int end = -1);
    int EliminateHoles(std::span<const TriangulatorRing> rings, int outer);
    int FindHoleBridge(int hole) const;
    void GridRings(int outer, std::span<const int> holes);
    void GridEdge(int p);
    bool InsideOrOnOuter(double x, double y);
    template <class Visit, class GoOn>
    void ForEachOuterEdgeLeftOf(double y, double x, Visit&& visit, GoOn&& goOn) const;
    template <class Visit>
    void ForEachOuterPointIn(double x0, double y0, double x1, double y1, Visit&& visit) const;
    int SplitPolygon(int a, int b);

    // Clipping.
    void ClipEars(int start, int pass);
    int LinkConvexCorners(int start);
    int ClipConvexCorner(int ear);
    void InsertConvex(int node, int after);
    void UnlinkConvex(int node);
    bool IsConvex(int node) const;
    bool IsEar(int ear);
    bool IsEarIndexed(int ear);
    bool BlocksEar(int p, int a, int b, int c) const;
    int CureLocalIntersections(int start);
    void SplitAndQueue(int start);
    bool TrySplit(int a, int b, int count);
    void RenumberSmallerRing(int a, int b);

    // The point index.
    void BuildIndex();
    void Refresh(int node);
    bool Spend(int64_t work);

    // Geometry over nodes.
    bool IsValidDiagonal(int a, int b) const;
    bool IntersectsPolygon(int a, int b) const;
    bool LocallyInside(int a, int b) const;
    bool MiddleInside(int a, int b) const;
    bool SectorContainsSector(int m, int p) const;
    double Cross(int p, int q, int r) const;
    bool Equal(int a, int b) const;
    TriangulatorPoint PointOf(int node) const;

    void Emit(int a, int b, int c);

    size_t indexFrom;
    std::vector<Node> nodes;
    std::vector<Work> queue;
    std::vector<uint32_t> indices;
    TriangulatorIndex index;
    TriangulatorEdgeGrid edgeGrid; // while many holes are joined
    std::vector<int> seenStamps;   // per point, the last search that met it
    int searchStamp = 0;
    int bridgeOuter = -1; // a point of the outer ring while holes are joined
    bool gridded = false;
    std::vector<int> unindexed; // possible blockers the index does not hold (split copies, late reflex corners)
    std::vector<TriangulatorIndexPoint> indexScratch;
    int64_t workLeft = 0; // what this call may still spend
    int ringCount = 0;
    bool indexed = false;
};

} // namespace platform
