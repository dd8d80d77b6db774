#pragma once
// The leaf of the vector scene tree: one polyline, or one indexed triangle
// list, in model space, with its colour, thickness, length and 2-D box.
// Effects build shapes once when they load and draw them every frame.
//
//   VectorShape shape;
//   shape.AddPoint({0, 0, 0});  shape.AddPoint({3, 4, 0});   // length 5
//   shape.Draw(&effect.transform3d);            // onto the current buffer's vector display
//   shape.DrawPartial(nullptr, 0.0f, 2.5f);     // the first half
//   VectorVertex v = shape.PointAtLength(nullptr, 1.0f);
//
// A shape is a triangle list when it has indices, else a polyline. Beside its
// points it keeps the running length up to each point as the point was
// appended: drawing part of a shape and sampling it walk those lengths, so a
// shape moved or scaled afterwards is still walked by its lengths at build
// time, and a sample costs one bisection. The drawing calls without a display
// draw nothing when there is no current vector display.
#include "nimbar/core/rvTransform.h"
#include "nimbar/vector/vectordisplay/VectorVertex.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

class VectorDisplay;

// A 2-D box; empty while its minimum exceeds its maximum on either axis.
struct Bounds2D {
    glm::vec2 min{1.0f, 1.0f};
    glm::vec2 max{-1.0f, -1.0f};

    bool IsEmpty() const { return min.x > max.x || min.y > max.y; }
    // Width x height; 0 for an empty box or one that is not a number.
    float Area() const;
};

// An empty box becomes the point; otherwise the box grows to take it in.
void GrowBounds2D(Bounds2D& box, const glm::vec2& point);
// Nothing happens for an empty `other`; an empty `box` takes it; else the union.
void MergeBounds2D(Bounds2D& box, const Bounds2D& other);

// Category bits of shapes, chosen by the colour and thickness setters.
constexpr uint32_t kShapeMaskOutline = 1;
constexpr uint32_t kShapeMaskFront = 2;
constexpr uint32_t kShapeMaskWalls = 4;
constexpr uint32_t kShapeMaskBack = 8;

class VectorShape {
public:
    VectorShape() = default;

    // Adds the distance from the last point to the length and grows the box.
    void AddPoint(const glm::vec3& point);
    // Points, indices (shifted past this shape's points), length and box of
    // `other`; the simplified list is emptied.
    void Append(const VectorShape& other);
    // Side walls between `outline` and its copy moved by `offset`, closed from
    // its last point back to its first (OutlineFill.cpp).
    void AppendExtrusion(const VectorShape& outline, const glm::vec3& offset);
    // Fills the simplified list with the points a Ramer-Douglas-Peucker pass
    // keeps at `epsilon` (below 0 or NaN counts as 0); triangle lists are left alone.
    void Simplify(float epsilon);

    // Onto the current render buffer's vector display.
    void Draw(const rvTransform* transform) const;
    void DrawPartial(const rvTransform* transform, float from, float to) const;
    // Onto `display`.
    void Draw(VectorDisplay& display, const rvTransform* transform) const;
    // The polyline between lengths `from` and `to`; a triangle list whole.
    void DrawPartial(VectorDisplay& display, const rvTransform* transform, float from, float to) const;
    // The point at `length` with the shape's colour and thickness; the first
    // point when no segment holds the length (also beyond the end).
    VectorVertex PointAtLength(const rvTransform* transform, float length) const;

    // The display's pen takes the colour (opaque: lines ignore alpha) and the
    // thickness (0.5 when negative).
    void SetPen(VectorDisplay& display) const;

    bool IsTriangleList() const { return !indices.empty(); }
    const glm::vec4& GetColor() const { return colorOverride ? *colorOverride : color; }
    float GetThickness() const { return thicknessOverride ? *thicknessOverride : thickness; }
    // Running length up to point k as appended (size of `points`).
    const std::vector<float>& GetRunningLengths() const { return runningLengths; }

    const glm::vec4* colorOverride = nullptr; // owned elsewhere; replaces `color` when set
    const float* thicknessOverride = nullptr; // owned elsewhere; replaces `thickness` when set
    glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    float thickness = 0.3f; // the display pen's width
    std::vector<glm::vec3> points;
    std::vector<int32_t> indices;           // three per triangle; empty for a polyline
    std::vector<int32_t> simplifiedIndices; // kept by Simplify, ascending
    uint32_t mask = kShapeMaskOutline;
    float length = 0.0f; // summed as appended; moving points keeps it
    Bounds2D bounds;

private:
    // The segment k (from point k - 1 to point k) that the walk meets first
    // with running lengths s <= length <= e; 0 when there is none.
    size_t FindSegment(float length) const;
    // The point at `length` on segment k; its first point when the segment has no length.
    glm::vec3 PointOnSegment(size_t k, float length) const;
    void DrawTriangles(VectorDisplay& display, const glm::mat4* matrix) const;
    // Running lengths of `other`'s points appended after this shape's length.
    void AppendRunningLengths(const VectorShape& other, size_t count);

    std::vector<float> runningLengths;
};
