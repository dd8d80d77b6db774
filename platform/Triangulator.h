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
// crossings cut off, then are split along a diagonal; what remains without an
// ear after that stays open. Every loop is bounded by the point count.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace platform {

struct TriangulatorPoint {
    double x = 0.0;
    double y = 0.0;
};

using TriangulatorRing = std::vector<TriangulatorPoint>;

class Triangulator {
public:
    // Rings of at least `zOrderFrom` points in all search their ears through
    // a z-order index of the points instead of testing every point; the
    // default suits glyph outlines and artwork alike.
    explicit Triangulator(size_t zOrderFromPoints = kZOrderFrom) : zOrderFrom(zOrderFromPoints) {}

    const std::vector<uint32_t>& Triangulate(std::span<const TriangulatorRing> rings);

    static constexpr size_t kZOrderFrom = 32;

private:
    // One point of the ring being clipped. The ring is a doubly linked list
    // in `nodes`; clipped points are unlinked, never erased, so links stay
    // valid. A second list (prevZ/nextZ) orders the points by z-order key.
    struct Node {
        double x = 0.0;
        double y = 0.0;
        uint32_t index = 0; // into the rings' points taken one after the other
        uint32_t z = 0;
        int prev = -1;
        int next = -1;
        int prevZ = -1;
        int nextZ = -1;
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
    int FilterPoints(int start, int end = -1);
    int EliminateHoles(std::span<const TriangulatorRing> rings, int outer);
    int FindHoleBridge(int hole, int outer) const;
    int SplitPolygon(int a, int b);

    // Clipping.
    void ClipEars(int ear, int pass);
    bool IsEar(int ear) const;
    bool IsEarZOrdered(int ear) const;
    bool BlocksEar(int p, int a, int b, int c) const;
    int CureLocalIntersections(int start);
    void SplitAndQueue(int start);
    void IndexByZOrder(int start);
    uint32_t ZOrder(double x, double y) const;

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

    size_t zOrderFrom;
    std::vector<Node> nodes;
    std::vector<Work> queue;
    std::vector<int> sortScratch;
    std::vector<uint32_t> indices;
    int64_t splitBudget = 0; // node visits the splitting step may still make in this call
    bool zOrdered = false;
    double minX = 0.0, minY = 0.0, invSize = 0.0;
};

} // namespace platform
