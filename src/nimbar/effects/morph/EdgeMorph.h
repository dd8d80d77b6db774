#pragma once
// One outline morphing into another, edge by edge. Each side is a set of
// straight edges, read from an SVG file or from another effect's vector
// scene; Pair brings both to the same number of edges by halving the longest
// edges of the smaller set, then pairs every source edge with one destination
// edge (edges far from the centre first, each with the nearest free one, each
// pairing grown along both outlines while the edges on both sides stay
// joined). Draw moves every pair's segment from its source edge to its
// destination edge.
//
//   EdgeMorph morph;
//   morph.LoadFromSvg(EdgeMorphSide_Source, "svg/a.svg", {0, 0}, 1.0f, true); // or LoadFromScene(side, effect)
//   morph.LoadFromSvg(EdgeMorphSide_Destination, "svg/b.svg", {0, 0}, 1.0f, true);
//   if (morph.source.edgeCount > 0 && morph.destination.edgeCount > 0) morph.Pair();
//   morph.Draw(display, 0.5f, {}, {});   // each frame, in the display's pen colour and thickness
//   morph.Release();
//
// An SVG outline is stored as loaded (ten SVG units to one scene unit times
// the size, y turned upward, moved to the position); a scene outline keeps
// the scene's coordinates. Draw scales and moves each side by the change of
// its placement since the load. Main thread only.
#include "nimbar/vector/svg/nanoSVG2Edge.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <vector>

class fxBase;
class SceneNode;
class VectorDisplay;

enum EdgeMorphSide : uint8_t { EdgeMorphSide_Source = 0, EdgeMorphSide_Destination = 1 };

// Row c of the table belongs to source edge c: point indices of both outlines.
struct EdgePair {
    int32_t sourceStart = 0;
    int32_t destinationStart = 0;
    int32_t sourceEnd = 0;
    int32_t destinationEnd = 0;

    bool operator==(const EdgePair&) const = default;
};

// Where a side is drawn.
struct EdgeMorphPlacement {
    glm::vec2 position{0.0f, 0.0f};
    float size = 1.0f;
    float rotation = 0.0f; // degrees
};

class EdgeMorph {
public:
    // Scene units per SVG unit at size 1; the SVG's y runs down.
    static constexpr float kSvgScale = 0.1f;
    // Two points coincide when both coordinates differ by at most this.
    static constexpr float kCoincidence = 1e-6f;

    EdgeMorph() = default;
    EdgeMorph(const EdgeMorph&) = delete;
    EdgeMorph& operator=(const EdgeMorph&) = delete;

    // The side's outline from the effect's vector scene as it stands at the
    // end of the effect's timeline item; false (outline cleared) for a null
    // effect or a scene without edges.
    bool LoadFromScene(EdgeMorphSide side, fxBase* effect);
    // The side's outline from an SVG file; false (outline cleared) when the
    // file cannot be read. A size of 0, or one that is not finite, loads as 1.
    bool LoadFromSvg(EdgeMorphSide side, const std::string& path, const glm::vec2& position, float size, bool centre);
    // The placing steps of LoadFromSvg, on a file already opened into the side's outline.
    void PlaceSvgOutline(EdgeMorphSide side, const glm::vec2& position, float size, bool centre);
    // Equal edge counts and the pair table; nothing unless both sides have an edge.
    void Pair();
    // One strip per row onto the current render buffer's vector display (or
    // `display`). The ratio is clamped to 0..1 (0 source, 1 destination); NaN draws as 0.
    void Draw(float ratio, const EdgeMorphPlacement& sourcePlacement, const EdgeMorphPlacement& destinationPlacement) const;
    void Draw(VectorDisplay& display, float ratio, const EdgeMorphPlacement& sourcePlacement,
              const EdgeMorphPlacement& destinationPlacement) const;
    // Both outlines cleared, no table.
    void Release();

    nanoSVG2Edge& Outline(EdgeMorphSide side) { return side == EdgeMorphSide_Source ? source : destination; }

    // Every shape's points of the node's tree (children first, then the
    // node's own shapes) through the node's transform, consecutive points
    // joined by edges; the counts follow.
    static void CollectSceneEdges(nanoSVG2Edge& outline, const SceneNode* node);
    // The mean of the points; (0, 0) without points.
    static glm::vec2 Centroid(const nanoSVG2Edge& outline);
    static void Translate(nanoSVG2Edge& outline, const glm::vec2& offset);
    // `count` times the longest edge (the first of equal lengths) is halved in
    // place: the first half keeps its row, the second follows it, the
    // midpoint is appended to the points.
    static void SplitLongestEdges(nanoSVG2Edge& outline, int count);
    static bool PointsCoincide(const EdgePoint& a, const EdgePoint& b);

    glm::vec2 sourcePosition{0.0f, 0.0f}; // placement at load
    glm::vec2 sourceScale{1.0f, 1.0f};
    glm::vec2 destinationPosition{0.0f, 0.0f};
    glm::vec2 destinationScale{1.0f, 1.0f};
    nanoSVG2Edge source;
    nanoSVG2Edge destination;
    std::vector<EdgePair> pairs; // N rows once paired
    int32_t N = 0;

private:
    void ResetSide(EdgeMorphSide side, const glm::vec2& position, const glm::vec2& scale);
};
