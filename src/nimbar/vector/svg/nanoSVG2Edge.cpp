// Outlines as points and edges: a counting pass sizes the arrays, a filling
// pass stores every flattened point and chains them into edges, and the
// rebuild gives every edge its own two points, cutting long ones.
#include "nimbar/vector/svg/nanoSVG2Edge.h"

#include "nimbar/vector/vectordisplay/CurrentVectorDisplay.h"

#include "nimbar/core/SafeRound.h"

#include <algorithm>
#include <cmath>

namespace {

// Point indices stay exact in the floats of the edge records below this.
constexpr int64_t kMaxEdgePoints = int64_t{1} << 24;
// A long edge is cut into at most this many pieces, whatever the setting says.
constexpr int kMaxPiecesPerEdge = 1 << 16;
constexpr float kGap = 0.75f; // image units between one edge's end and the next one's start

glm::vec2 ToVec(const SvgPoint& p) { return {p.x, p.y}; }
glm::vec2 ToVec(const EdgePoint& p) { return {p.x, p.y}; }

int IndexOf(float stored) { return static_cast<int>(stored); }

} // namespace

nanoSVG2Edge::~nanoSVG2Edge() { nanoSVG2Edge::Clear(); }

// At least the set number of pieces, more when the pieces would still be
// longer than the maximum edge length: no edge left is longer than that. A
// maximum that no piece can keep to (0 or less) leaves the set number.
int nanoSVG2Edge::PiecesFor(float length, int setPieces) const {
    if (!(maxEdgeLength > 0.0f)) return setPieces;
    const double needed = std::ceil(double{length} / double{maxEdgeLength});
    if (!(needed < kMaxPiecesPerEdge)) return kMaxPiecesPerEdge;
    return std::max(setPieces, static_cast<int>(needed));
}

int nanoSVG2Edge::Open(const char* path) {
    if (nanoSVGBase::Open(path) == -1) return -1;
    return BuildPointsAndEdges();
}

int nanoSVG2Edge::OpenImage(SvgImage* parsed, int bufferWidth, int bufferHeight) {
    if (nanoSVGBase::OpenImage(parsed, bufferWidth, bufferHeight) == -1) return -1;
    return BuildPointsAndEdges();
}

void nanoSVG2Edge::Clear() {
    nanoSVGBase::Clear();
    points.clear();
    edges.clear();
    workPoints.clear();
    workEdges.clear();
    shapeCount = pointTotal = pointCount = edgeCount = edgeTotal = 0;
}

void nanoSVG2Edge::Draw() {
    if (VectorDisplay* display = GetCurrentVectorDisplay()) DrawTo(*display);
}

void nanoSVG2Edge::DrawTo(VectorDisplay& display) const {
    if (points.empty() || edges.empty() || edgeCount == 0) return;
    for (int i = 0; i < edgeCount && i < static_cast<int>(edges.size()); ++i) {
        const int a = IndexOf(edges[i].start), b = IndexOf(edges[i].end);
        if (a < 0 || b < 0 || a >= pointCount || b >= pointCount) continue;
        const glm::vec4 pa = imageMatrix * glm::vec4(points[a].x, points[a].y, 0.0f, 1.0f);
        const glm::vec4 pb = imageMatrix * glm::vec4(points[b].x, points[b].y, 0.0f, 1.0f);
        display.MoveTo(pa.x, pa.y, pa.z);
        display.LineTo(pb.x, pb.y, pb.z);
        display.EndStrip();
    }
}

void nanoSVG2Edge::FlattenCubic(glm::vec2 p0, glm::vec2 p1, glm::vec2 p2, glm::vec2 p3, float tolerance, int depth,
                                std::vector<glm::vec2>& output) {
    nanoSVGBase::FlattenCubic(p0, p1, p2, p3, tolerance, depth, output);
}

int nanoSVG2Edge::BuildPointsAndEdges() {
    if (!image) return -1;
    points.clear();
    edges.clear();
    // Both passes flatten alike: the filling pass gets the budget the counting pass started with.
    const int64_t budget = pointBudget;
    CollectPoints();
    pointBudget = budget;
    // The arrays are sized by what the counting pass found, edges included
    // (each emitted point ends one, and each path may close one more).
    points.assign(static_cast<size_t>(pointTotal), EdgePoint{});
    edges.assign(static_cast<size_t>(edgeTotal), EdgeRecord{});
    pointCount = edgeCount = 0;
    if (!points.empty()) {
        CollectPoints();
        BuildEdges();
    }
    return 0;
}

void nanoSVG2Edge::CollectPoints() {
    const bool counting = points.empty();
    const float tolerance = 1.5f * pixelSize;
    int64_t pointSum = 0, edgeSum = 0;
    std::vector<glm::vec2> flat;
    shapeCount = 0;
    for (SvgShape* shape = image->shapes; shape; shape = shape->next) {
        shape->group = nullptr;
        ++shapeCount;
        for (SvgPath* path = shape->paths; path; path = path->next) {
            if (path->PointCount() <= 1) continue;
            if (!counting) {
                FillPath(*path, flat);
                continue;
            }
            int64_t emitted = 0;
            for (int i = 0; i + 3 < path->PointCount(); i += 3) {
                const SvgPoint* p = &path->points[i];
                flat.clear();
                FlattenCubic(ToVec(p[0]), ToVec(p[1]), ToVec(p[2]), ToVec(p[3]), tolerance, 0, flat);
                emitted += static_cast<int64_t>(flat.size());
            }
            pointSum += 1 + 2 * emitted + (path->closed ? 1 : 0);
            edgeSum += emitted + 1;
        }
    }
    if (counting) {
        pointTotal = static_cast<int>(std::min(pointSum, kMaxEdgePoints));
        edgeTotal = static_cast<int>(std::min(edgeSum, kMaxEdgePoints));
        return;
    }
    // A last edge still open goes with the point it starts at.
    if (edgeCount > 0 && edges[edgeCount - 1].end < 0.0f) {
        edges[--edgeCount] = EdgeRecord{};
        if (pointCount > 0) --pointCount;
        if (pointCount > 0) points[pointCount - 1].breakFlag = 1;
    }
}

int nanoSVG2Edge::StorePoint(glm::vec2 p, uint8_t breakFlag) {
    if (pointCount >= static_cast<int>(points.size())) return -1;
    points[pointCount] = EdgePoint{p.x - halfWidth, p.y - halfHeight, breakFlag};
    return pointCount++;
}

void nanoSVG2Edge::EndOpenEdge() {
    if (edgeCount > 0 && edges[edgeCount - 1].end < 0.0f) edges[--edgeCount] = EdgeRecord{};
}

void nanoSVG2Edge::FillPath(const SvgPath& path, std::vector<glm::vec2>& flat) {
    const int edgeSlots = static_cast<int>(edges.size());
    if (pointCount > 0) points[pointCount - 1].breakFlag = 1;
    EndOpenEdge();
    const int first = StorePoint(ToVec(path.points[0]), 0);
    if (first < 0) return;
    if (edgeCount < edgeSlots && edges[edgeCount].start < 0.0f) {
        edges[edgeCount++] = EdgeRecord{static_cast<float>(first), -1.0f, 0.0f};
    }
    const float tolerance = 1.5f * pixelSize;
    for (int i = 0; i + 3 < path.PointCount(); i += 3) {
        const SvgPoint* p = &path.points[i];
        flat.clear();
        FlattenCubic(ToVec(p[0]), ToVec(p[1]), ToVec(p[2]), ToVec(p[3]), tolerance, 0, flat);
        for (const glm::vec2& q : flat) {
            const int index = StorePoint(q, 0);
            if (index < 0) return;
            if (edgeCount == 0) continue;
            EdgeRecord& last = edges[edgeCount - 1];
            if (last.start < 0.0f) {
                last.start = static_cast<float>(index);
                continue;
            }
            last.end = static_cast<float>(index);
            // The next edge starts a little beyond this one's end, along it.
            const EdgePoint& start = points[IndexOf(last.start)];
            glm::vec2 direction = glm::vec2(points[index].x - start.x, points[index].y - start.y);
            const float length = glm::length(direction);
            if (length >= 1e-5f) direction /= length;
            const int beyond = StorePoint(q + kGap * direction, 0);
            if (beyond >= 0 && edgeCount < edgeSlots) {
                edges[edgeCount++] = EdgeRecord{static_cast<float>(beyond), -1.0f, 0.0f};
            }
        }
    }
    if (!path.closed) return;
    const int back = StorePoint(ToVec(path.points[0]), 1);
    if (back >= 0 && edgeCount > 0 && edges[edgeCount - 1].start >= 0.0f && edges[edgeCount - 1].end < 0.0f) {
        edges[edgeCount - 1].end = static_cast<float>(back);
    }
}

// The pieces of every edge: 0 for an edge with a bad index, 1 for one copied
// whole (short, or long past the budget), else its cut; the budget is spent
// as the cutting spends it. Returns their sum.
size_t nanoSVG2Edge::CountPieces(std::vector<int>& pieces) {
    const int setPieces = std::clamp(TruncateToInt32Saturated(piecesPerEdge), 1, kMaxPiecesPerEdge);
    pieces.assign(static_cast<size_t>(edgeCount), 0);
    size_t total = 0;
    for (int i = 0; i < edgeCount; ++i) {
        const int ia = IndexOf(edges[i].start), ib = IndexOf(edges[i].end);
        if (ia < 0 || ib < 0 || ia >= pointCount || ib >= pointCount) continue;
        const float length = glm::distance(ToVec(points[ia]), ToVec(points[ib]));
        const int cut = PiecesFor(length, setPieces);
        pieces[i] = length > maxEdgeLength && cut >= 2 && SpendPoints(2 * int64_t{cut}) ? cut : 1;
        total += static_cast<size_t>(pieces[i]);
    }
    return total;
}

void nanoSVG2Edge::AddEdge(const EdgePoint& a, const EdgePoint& b) {
    const float first = static_cast<float>(workPoints.size());
    workPoints.push_back(a);
    workPoints.push_back(b);
    workEdges.push_back(EdgeRecord{first, first + 1.0f, 0.0f});
}

void nanoSVG2Edge::AddPieces(const EdgePoint& a, const EdgePoint& b, int count) {
    const glm::vec2 pa = ToVec(a), pb = ToVec(b);
    const glm::vec2 step = (pb - pa) / static_cast<float>(count);
    // Pieces never share a point; the gap stays below half a piece so that
    // a piece never turns back on itself when the maximum is tiny.
    const glm::vec2 gap = std::min(kGap, 0.5f * glm::length(step)) * glm::normalize(pb - pa);
    for (int k = 0; k < count; ++k) {
        const glm::vec2 from = pa + static_cast<float>(k) * step;
        const glm::vec2 to = pa + static_cast<float>(k + 1) * step - (k + 1 < count ? gap : glm::vec2(0.0f));
        AddEdge(EdgePoint{from.x, from.y, 0}, EdgePoint{to.x, to.y, 0});
    }
}

// The arrays are sized once, from the count: grown a piece at a time, the
// millions of pieces a hostile file may ask for would be copied and their
// memory touched many times over.
void nanoSVG2Edge::BuildEdges() {
    if (points.empty() || edges.empty()) return;
    std::vector<int> pieces;
    const size_t total = CountPieces(pieces);
    workPoints.clear();
    workEdges.clear();
    workPoints.reserve(2 * total);
    workEdges.reserve(total);
    for (int i = 0; i < edgeCount; ++i) {
        const EdgeRecord& e = edges[i];
        if (pieces[i] == 1) AddEdge(points[IndexOf(e.start)], points[IndexOf(e.end)]);
        if (pieces[i] > 1) AddPieces(points[IndexOf(e.start)], points[IndexOf(e.end)], pieces[i]);
    }
    points.swap(workPoints);
    edges.swap(workEdges);
    workPoints.clear();
    workEdges.clear();
    pointCount = static_cast<int>(points.size());
    edgeCount = static_cast<int>(edges.size());
}
