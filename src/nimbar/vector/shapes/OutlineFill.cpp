// Closed outlines filled into a front face and extruded along z into side
// walls and a back face. Which outlines are outer boundaries and which are
// holes follows from how they nest and the fill rule (OutlineNesting.h).
#include "nimbar/vector/shapes/SceneNode.h"

#include "nimbar/vector/shapes/OutlineNesting.h"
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

OutlineRing RingOf(const VectorShape& outline) {
    OutlineRing ring;
    ring.reserve(outline.points.size());
    for (const glm::vec3& p : outline.points) ring.emplace_back(p.x, p.y);
    return ring;
}

// Fills the front with the faces the rule fills. Each outline enters the
// front (and the walls) once, where it is first used: a hole of one face is
// often the outer outline of the next.
class FaceFiller {
public:
    FaceFiller(const Outlines& outlines, VectorShape& front, VectorShape* walls, const glm::vec3& offset)
        : outlines(outlines), front(front), walls(walls), offset(offset), firstPoint(outlines.size(), -1) {
        size_t points = 0;
        rings.reserve(outlines.size());
        for (const auto& outline : outlines) {
            rings.push_back(RingOf(*outline));
            points += outline->points.size();
        }
        front.points.reserve(points);
    }

    void Fill(OutlineFillRule rule) {
        for (const OutlineFace& face : FindFilledFaces(rings, rule)) Triangulate(face);
        for (size_t k = 0; k < outlines.size(); ++k) Place(k); // outlines no face uses: points without triangles
    }

private:
    void Place(size_t k) {
        if (firstPoint[k] >= 0) return;
        firstPoint[k] = static_cast<int32_t>(front.points.size());
        if (walls) walls->AppendExtrusion(*outlines[k], offset);
        front.Append(*outlines[k]);
    }

    void Triangulate(const OutlineFace& face) {
        // Resized, not cleared: each ring keeps its memory for the next face.
        faceRings.resize(face.holes.size() + 1);
        frontIndex.clear();
        for (size_t k = 0; k <= face.holes.size(); ++k) {
            const size_t ring = k == 0 ? face.outer : face.holes[k - 1];
            Place(ring);
            faceRings[k].clear();
            for (const glm::dvec2& p : rings[ring]) faceRings[k].push_back({p.x, p.y});
            for (size_t j = 0; j < rings[ring].size(); ++j)
                frontIndex.push_back(firstPoint[ring] + static_cast<int32_t>(j));
        }
        for (const uint32_t index : triangulator.Triangulate(faceRings)) front.indices.push_back(frontIndex[index]);
    }

    const Outlines& outlines;
    VectorShape& front;
    VectorShape* walls; // null without a depth
    glm::vec3 offset;
    std::vector<OutlineRing> rings;
    std::vector<int32_t> firstPoint; // of each outline in the front, -1 before it is placed
    platform::Triangulator triangulator;
    std::vector<platform::TriangulatorRing> faceRings;
    std::vector<int32_t> frontIndex; // of each point of the face's rings taken one after the other
};

void SwapWinding(std::vector<int32_t>& indices) {
    for (size_t i = 0; i + 2 < indices.size(); i += 3) std::swap(indices[i + 1], indices[i + 2]);
}

void Paint(VectorShape& shape, const glm::vec4& color, uint32_t mask) {
    shape.color = color;
    shape.colorOverride = nullptr;
    shape.mask = mask;
}

} // namespace

void SceneNode::BuildFill(const glm::vec4& frontColor, float depth, const glm::vec4& depthColor,
                          OutlineFillRule rule) {
    if (shapes.empty()) return;
    // A depth that is not a number would put every wall and back point there.
    if (!std::isfinite(depth)) depth = 0.0f;
    const bool extrude = depth != 0.0f;
    const glm::vec3 offset(0.0f, 0.0f, -depth);
    auto front = std::make_unique<VectorShape>();
    auto walls = std::make_unique<VectorShape>();
    const Outlines outlines = std::move(shapes);
    shapes.clear();
    FaceFiller(outlines, *front, extrude ? walls.get() : nullptr, offset).Fill(rule);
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
