// Drawing a shape whole or in part, and sampling it, along its running lengths.
#include "nimbar/vector/shapes/VectorShape.h"

#include "nimbar/vector/vectordisplay/CurrentVectorDisplay.h"
#include "nimbar/vector/vectordisplay/VectorDisplay.h"

#include <algorithm>

namespace {

// Points into the transform rather than copying it; null means the points are drawn as stored.
const glm::mat4* MatrixOf(const rvTransform* transform) { return transform ? &transform->matrix : nullptr; }

void LineToTransformed(VectorDisplay& display, const glm::mat4* matrix, const glm::vec3& point) {
    const glm::vec3 p = TransformPoint(matrix, point);
    display.LineTo(p.x, p.y, p.z);
}

} // namespace

size_t VectorShape::FindSegment(float at) const {
    // Points written straight into the public list have no running length, so only the part both
    // arrays cover is searched.
    const size_t n = std::min(points.size(), runningLengths.size());
    if (n < 2) return 0;
    // Running lengths never decrease: the first segment ending at or after
    // `at` is the first that holds it, when it starts at or before it.
    const auto begin = runningLengths.begin();
    // Starting at the second entry keeps k - 1 valid and leaves 0 free to mean "none". With
    // running lengths 0, 5, 5, 8, a length of 5 gives segment 1, 6 gives segment 3, and both -1
    // and 9 give 0.
    const size_t k = static_cast<size_t>(std::lower_bound(begin + 1, begin + static_cast<ptrdiff_t>(n), at) - begin);
    if (k >= n || !(runningLengths[k - 1] <= at)) return 0; // NaN fails the test too
    return k;
}

glm::vec3 VectorShape::PointOnSegment(size_t k, float at) const {
    const float s = runningLengths[k - 1];
    const float e = runningLengths[k];
    // A repeated point makes a segment with s equal to e, and the division below would be by zero.
    // FindSegment can return one: lengths 0, 0, 5 sampled at 0 give segment 1.
    if (!(e > s)) return points[k - 1];
    const float t = (at - s) / (e - s);
    // a(1 - t) + bt lands on b exactly at t = 1.
    return points[k - 1] * (1.0f - t) + points[k] * t;
}

void VectorShape::SetPen(VectorDisplay& display) const {
    const glm::vec4& c = GetColor();
    display.params.penColor = {c.r, c.g, c.b, 1.0f};
    const float t = GetThickness();
    display.params.penThickness = t < 0.0f ? 0.5f : t;
}

void VectorShape::DrawTriangles(VectorDisplay& display, const glm::mat4* matrix) const {
    const glm::vec4& c = GetColor();
    VectorVertex v;
    v.color = glm::vec3(c);
    v.thickness = GetThickness();
    v.flags = PTF_TRIANGLE_DISCARDLINE | PTF_COLOR_BACK | VectorAlphaFlags(c.a);
    const auto count = static_cast<int32_t>(points.size());
    VectorVertex corners[3] = {v, v, v};
    // Stops before an incomplete triple, so one or two leftover indices are ignored.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        bool inRange = true;
        for (size_t j = 0; j < 3; ++j) {
            const int32_t index = indices[i + j];
            // Once one index fails, the flag stays false for the rest of the triangle: no point is
            // read out of range, and that triangle alone is dropped.
            inRange = inRange && index >= 0 && index < count;
            if (inRange) corners[j].position = TransformPoint(matrix, points[static_cast<size_t>(index)]);
        }
        if (inRange) display.AddTriangle(corners[0], corners[1], corners[2]);
    }
}

void VectorShape::Draw(VectorDisplay& display, const rvTransform* transform) const {
    const glm::mat4* matrix = MatrixOf(transform);
    if (IsTriangleList()) return DrawTriangles(display, matrix);
    // The pen is set before the point count is checked, so even a shape too short to draw leaves
    // its colour and thickness on the display. Triangle lists return earlier and leave the pen as
    // it was.
    SetPen(display);
    if (points.size() < 2) return;
    display.MoveToTransformed(points[0], matrix);
    for (size_t k = 1; k < points.size(); ++k) LineToTransformed(display, matrix, points[k]);
    display.EndStrip();
}

void VectorShape::DrawPartial(VectorDisplay& display, const rvTransform* transform, float from, float to) const {
    // Written as a negation so that NaN is turned away along with empty and reversed ranges.
    if (!(from < to)) return;
    if (IsTriangleList()) return Draw(display, transform);
    SetPen(display);
    const size_t first = FindSegment(from);
    if (first == 0) return; // no segment holds the start: nothing to draw
    const glm::mat4* matrix = MatrixOf(transform);
    // For points (0,0,0), (3,4,0), (3,10,0) the running lengths are 0, 5, 11. The range 2.5 to 8
    // starts at (1.5,2,0), passes through (3,4,0) and ends halfway along segment 2, at (3,7,0).
    display.MoveToTransformed(PointOnSegment(first, from), matrix);
    const size_t n = std::min(points.size(), runningLengths.size());
    for (size_t k = first; k < n; ++k) {
        // When `to` lies beyond the last running length this never holds, and the strip simply
        // runs to the last measured point.
        if (runningLengths[k - 1] <= to && to <= runningLengths[k]) {
            LineToTransformed(display, matrix, PointOnSegment(k, to));
            break;
        }
        LineToTransformed(display, matrix, points[k]);
    }
    display.EndStrip();
}

void VectorShape::Draw(const rvTransform* transform) const {
    if (VectorDisplay* display = GetCurrentVectorDisplay()) Draw(*display, transform);
}

void VectorShape::DrawPartial(const rvTransform* transform, float from, float to) const {
    if (VectorDisplay* display = GetCurrentVectorDisplay()) DrawPartial(*display, transform, from, to);
}

VectorVertex VectorShape::PointAtLength(const rvTransform* transform, float at) const {
    VectorVertex v;
    v.color = glm::vec3(GetColor());
    v.thickness = GetThickness();
    // An empty shape still reports its colour and thickness; only the position keeps its default.
    if (points.empty()) return v;
    const size_t k = FindSegment(at);
    v.position = TransformPoint(MatrixOf(transform), k == 0 ? points[0] : PointOnSegment(k, at));
    return v;
}
