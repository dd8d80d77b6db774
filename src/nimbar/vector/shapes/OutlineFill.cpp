// Closed outlines filled into a front face and extruded along z into side
// walls and a back face. Nesting is decided by boxes only: the outline with
// the largest box is an outer boundary, every outline whose box lies inside
// it a hole of it.
#include "nimbar/vector/shapes/SceneNode.h"

#include "platform/Triangulator.h"

#include <cmath>
#include <utility>

void VectorShape::AppendExtrusion(const VectorShape& outline, const glm::vec3& offset) {
    const auto base = static_cast<int32_t>(points.size());
    const auto m = static_cast<int32_t>(outline.points.size());
    runningLengths.resize(points.size(), runningLengths.empty() ? 0.0f : runningLengths.back());
    AppendRunningLengths(outline, outline.points.size());
    points.insert(points.end(), outline.points.begin(), outline.points.end());
    // The moved copy adds no length of its own: the walls are as long as the outline.
    runningLengths.resize(points.size() + outline.points.size(), runningLengths.empty() ? 0.0f : runningLengths.back());
    for (const glm::vec3& p : outline.points) points.push_back(p + offset);
    for (int32_t k = 0; k < m; ++k) {
        const int32_t next = (k + 1) % m; // the last quad closes the loop
        indices.insert(indices.end(), {base + k, base + next, base + m + k, base + m + k, base + next, base + m + next});
    }
    length += outline.length;
    simplifiedIndices.clear();
    MergeBounds2D(bounds, outline.bounds);
}

namespace {

using Outlines = std::vector<std::unique_ptr<VectorShape>>;

// The outline with the largest box; the later one among equals.
size_t FindOuter(const Outlines& outlines) {
    size_t outer = 0;
    float largest = -1.0f;
    for (size_t i = 0; i < outlines.size(); ++i) {
        const float area = outlines[i]->bounds.Area();
        if (area >= largest) largest = area, outer = i;
    }
    return outer;
}

bool BoxInside(const Bounds2D& inner, const Bounds2D& outer) {
    return inner.min.x >= outer.min.x && inner.min.y >= outer.min.y && inner.max.x <= outer.max.x &&
           inner.max.y <= outer.max.y;
}

// The next region taken out of `outlines`: its outer outline first, then its holes in list order.
Outlines TakeRegion(Outlines& outlines) {
    Outlines region;
    const size_t outer = FindOuter(outlines);
    region.push_back(std::move(outlines[outer]));
    outlines.erase(outlines.begin() + static_cast<ptrdiff_t>(outer));
    const Bounds2D& box = region.front()->bounds;
    Outlines rest;
    for (auto& outline : outlines)
        (BoxInside(outline->bounds, box) ? region : rest).push_back(std::move(outline));
    outlines = std::move(rest);
    return region;
}

platform::TriangulatorRing RingOf(const VectorShape& outline) {
    platform::TriangulatorRing ring;
    ring.reserve(outline.points.size());
    for (const glm::vec3& p : outline.points) ring.push_back({p.x, p.y});
    return ring;
}

void SwapWinding(std::vector<int32_t>& indices) {
    for (size_t i = 0; i + 2 < indices.size(); i += 3) std::swap(indices[i + 1], indices[i + 2]);
}

void Paint(VectorShape& shape, const glm::vec4& color, uint32_t mask) {
    shape.color = color;
    shape.colorOverride = nullptr;
    shape.mask = mask;
}

} // namespace

void SceneNode::BuildFill(const glm::vec4& frontColor, float depth, const glm::vec4& depthColor) {
    if (shapes.empty()) return;
    // A depth that is not a number would put every wall and back point there.
    if (!std::isfinite(depth)) depth = 0.0f;
    const bool extrude = depth != 0.0f;
    const glm::vec3 offset(0.0f, 0.0f, -depth);
    auto front = std::make_unique<VectorShape>();
    auto walls = std::make_unique<VectorShape>();
    platform::Triangulator triangulator;
    std::vector<platform::TriangulatorRing> rings;
    Outlines outlines = std::move(shapes);
    shapes.clear();
    while (!outlines.empty()) {
        const Outlines region = TakeRegion(outlines);
        const auto base = static_cast<int32_t>(front->points.size());
        rings.clear();
        for (const auto& outline : region) {
            if (extrude) walls->AppendExtrusion(*outline, offset);
            front->Append(*outline);
            rings.push_back(RingOf(*outline));
        }
        for (uint32_t index : triangulator.Triangulate(rings)) front->indices.push_back(base + static_cast<int32_t>(index));
    }
    if (depth < 0.0f) SwapWinding(front->indices);
    Paint(*front, frontColor, kShapeMaskFront);
    if (extrude) {
        Paint(*walls, depthColor, kShapeMaskWalls);
        AddChild()->shapes.push_back(std::move(walls));
        auto back = std::make_unique<VectorShape>();
        back->Append(*front);
        for (glm::vec3& p : back->points) p += offset;
        SwapWinding(back->indices);
        Paint(*back, depthColor, kShapeMaskBack);
        AddChild()->shapes.push_back(std::move(back));
    }
    shapes.push_back(std::move(front));
}
