#pragma once
// An SVG file as points and edges for morphing: after opening, every path is
// flattened into a run of points joined by edges (pairs of point indices),
// long edges are cut into short pieces, and every edge owns its two points.
//
//   nanoSVG2Edge svg;
//   if (svg.Open("svg/a.svg") == 0) {
//       for (int i = 0; i < svg.edgeCount; ++i) { const EdgeRecord& e = svg.edges[i]; ... }
//   }
//   svg.Draw();                              // each edge as a line strip on the vector display
//   svg.Clear();                             // before the next Open
//
// Points are in image units relative to the image centre (y not flipped).
#include "nimbar/vector/svg/nanoSVGBase.h"

#include <vector>

class VectorDisplay;

struct EdgePoint {
    float x = 0.0f;
    float y = 0.0f;
    uint8_t breakFlag = 0; // the last point of a run of connected edges
};

// Indices stored as floats, read back by truncation; -1 in slots not yet filled.
struct EdgeRecord {
    float start = -1.0f;
    float end = -1.0f;
    float third = -1.0f; // 0 once in use
};

class nanoSVG2Edge : public nanoSVGBase {
public:
    nanoSVG2Edge() = default;
    ~nanoSVG2Edge();

    // 0 on success, -1 when the file cannot be read.
    int Open(const char* path) override;
    void Clear() override;
    void Draw() override;

    // The steps after the parse (no GL): the base's, then the points and edges.
    int OpenImage(SvgImage* parsed, int bufferWidth, int bufferHeight);
    // Appends every edge as a two-point strip through the image matrix.
    void DrawTo(VectorDisplay& display) const;
    // The counting pass when the point array is empty, else the filling pass.
    void CollectPoints();
    void FlattenCubic(glm::vec2 p0, glm::vec2 p1, glm::vec2 p2, glm::vec2 p3, float tolerance, int depth,
                      std::vector<glm::vec2>& output);
    void BuildEdges();

    std::vector<EdgePoint> points;
    std::vector<EdgeRecord> edges;
    std::vector<EdgePoint> workPoints;
    std::vector<EdgeRecord> workEdges;
    int shapeCount = 0;
    int pointTotal = 0;
    int pointCount = 0;
    int edgeCount = 0;
    float maxEdgeLength = 50.0f; // image units; longer edges are cut
    float piecesPerEdge = 10.0f; // pieces of a long edge at least; more where they would stay too long

private:
    int BuildPointsAndEdges();
    void FillPath(const SvgPath& path, std::vector<glm::vec2>& flat);
    int StorePoint(glm::vec2 p, uint8_t breakFlag);
    void EndOpenEdge();
    int PiecesFor(float length, int setPieces) const;
    size_t CountPieces(std::vector<int>& pieces);
    void AddEdge(const EdgePoint& a, const EdgePoint& b);
    void AddPieces(const EdgePoint& a, const EdgePoint& b, int count);
    int edgeTotal = 0; // edges the counting pass found room for
};
