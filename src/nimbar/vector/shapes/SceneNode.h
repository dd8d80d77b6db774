#pragma once
// A node of an effect's vector scene tree: its own shapes, its children, and
// the transform its own shapes are drawn through: a shared transform
// (typically the effect's "Transform" attribute), else its own matrix when
// flagged, else none. Children do not inherit their parent's matrix.
//
//   SceneNode root;                                // built when the effect loads
//   VectorShape* shape = root.AddChild()->AddShape();
//   shape->AddPoint(...);
//   root.SetTransformSource(&effect.transform3d);  // every node follows it
//   root.UpdateTransforms();                       // each frame, before drawing
//   root.Draw();                                   // or DrawPartial(0, 2.5) glyph by glyph
//   VectorVertex v = root.PointAtLength(root.TotalLength() * 0.5f);
//
// Nodes own their shapes and children; colour and thickness overrides and the
// shared transform are borrowed and must outlive the tree (or be cleared).
// The drawing calls without a display take the current render buffer's
// vector display and draw nothing without one. Main thread only.
#include "nimbar/core/rvTransform.h"
#include "nimbar/vector/shapes/OutlineNesting.h"
#include "nimbar/vector/shapes/VectorShape.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class VectorDisplay;

// The counts of a display's four draw arrays at one moment.
struct VectorDrawCounts {
    int dots = 0;
    int strips = 0; // line-strip vertices
    int triangles = 0;
    int texturedTriangles = 0;

    bool operator==(const VectorDrawCounts&) const = default;
};

class SceneNode : public rvTransform {
public:
    SceneNode() = default;
    ~SceneNode() override = default;
    SceneNode(const SceneNode&) = delete;
    SceneNode& operator=(const SceneNode&) = delete;

    // Deletes every shape and child.
    void Clear();
    VectorShape* AddShape();
    SceneNode* AddChild();
    // The shared transform, else this node when it has its own matrix, else null.
    rvTransform* GetTransform();
    const rvTransform* GetTransform() const;

    // Shares `transform` with the node and every descendant; null changes nothing.
    void SetTransformSource(rvTransform* transform);
    // The node and every descendant take a copy of `transform`'s matrix as
    // their own (composed first when `recompose`, once) and stop sharing.
    void CopyTransform(rvTransform* transform, bool recompose);
    // Composes the shared transform, then every child whose effective
    // transform differs from this node's (a child sharing it is skipped with its subtree).
    void UpdateTransforms();

    // Over the whole subtree.
    void SetColorByMask(const glm::vec4& color, uint32_t shapeMask);
    void SetThickness(float value);
    void SetThicknessSource(const float* source); // null changes nothing
    void SetLodEpsilon(float epsilon);

    // Grows `box` by every non-empty shape box of the subtree.
    void GrowBounds(Bounds2D& box) const;
    // Every point becomes (point + offset) x scale in x and y; lengths stay.
    void TranslateScale(const glm::vec2& offset, const glm::vec2& scale);
    float TotalLength() const;
    // The point at `length` along the subtree's stored lengths; the origin in
    // white, 0.5 thick, beyond them.
    VectorVertex PointAtLength(float length) const;

    // True when the node's last draw went into `display` in the current frame.
    bool IsDrawnInto(const VectorDisplay& display) const;

    // Onto the current render buffer's vector display.
    void Draw();
    void DrawSimplified();
    void DrawPartial(float from, float to);
    // Onto `display`.
    void Draw(VectorDisplay& display);
    void DrawSimplified(VectorDisplay& display);
    // Own shapes by the fraction [from, to] of their summed length; child j
    // when from <= j <= to, by (from - j, to - j), and whole with all its
    // children once to >= j + 1.
    void DrawPartial(VectorDisplay& display, float from, float to);

    // The outlines among the own shapes become a filled front face and, with
    // a depth, walls and a back face in two new children (OutlineFill.cpp).
    // The rule decides what the nested outlines fill; glyph outlines use
    // nonzero, as font rasterisers do.
    void BuildFill(const glm::vec4& frontColor, float depth, const glm::vec4& depthColor,
                   OutlineFillRule rule = OutlineFillRule_NonZero);

    rvTransform* sharedTransform = nullptr; // owned elsewhere
    bool ownMatrix = false;
    std::vector<std::unique_ptr<VectorShape>> shapes;
    std::vector<std::unique_ptr<SceneNode>> children;
    VectorDrawCounts countersBefore; // when the node's last draw started
    VectorDrawCounts countersAfter;  // when it ended, children included
    // Where and when that draw went: the counts describe this frame's lists
    // of that display only (IsDrawnInto).
    const VectorDisplay* countersDisplay = nullptr;
    uint32_t countersFrame = 0; // RenderState::clock.frameCounter at the draw
    float lodEpsilon = 0.0f;

private:
    void BeginCounting(const VectorDisplay& display);
    void EndCounting(const VectorDisplay& display);
    void DrawSimplifiedShape(VectorDisplay& display, const VectorShape& shape) const;
    float WholeReach() const; // the smallest `to` that draws the whole node
};
