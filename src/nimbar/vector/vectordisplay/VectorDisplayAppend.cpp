// The appenders of the vector display: what effects call to fill the draw
// lists during a frame.
#include "nimbar/vector/vectordisplay/VectorDisplay.h"

namespace {

VectorVertex WithFlags(VectorVertex v, int32_t added) {
    v.flags |= added;
    return v;
}

// Faces of a box by corner index, each drawn as a quad.
constexpr int kCubeFaces[6][4] = {{0, 1, 2, 3}, {0, 4, 5, 1}, {3, 7, 4, 0}, {2, 6, 7, 3}, {1, 5, 6, 2}, {7, 6, 5, 4}};

} // namespace

VectorVertex VectorDisplay::PenVertex(const glm::vec3& position) const {
    VectorVertex v;
    v.position = position;
    v.color = glm::vec3(params.penColor);
    v.thickness = params.penThickness;
    return v;
}

int VectorDisplay::AddDot(const VectorVertex& dot) {
    const int index = drawList.dots.count;
    drawList.dots.Append(dot);
    return index * static_cast<int>(sizeof(VectorVertex));
}

void VectorDisplay::MoveTo(float x, float y, float z) {
    const VectorVertex v = PenVertex({x, y, z});
    drawList.strips.Reserve(2);
    drawList.strips.Append(WithFlags(v, PTF_LINE_STRIPSTART));
    drawList.strips.Append(v);
    drawList.openStripCount = 2;
}

void VectorDisplay::MoveToTransformed(const glm::vec3& point, const glm::mat4* matrix) {
    const glm::vec3 p = TransformPoint(matrix, point);
    MoveTo(p.x, p.y, p.z);
}

void VectorDisplay::LineTo(float x, float y, float z) {
    drawList.strips.Append(PenVertex({x, y, z}));
    drawList.openStripCount += 1;
    drawList.segmentCount += 1;
}

void VectorDisplay::EndStrip() {
    VectorArray<VectorVertex>& strips = drawList.strips;
    if (strips.count > 0) {
        VectorVertex end = strips.items[static_cast<size_t>(strips.count - 1)];
        end.flags = PTF_LINE_STRIPEND; // alpha and the other bits dropped
        const bool lonePoint = drawList.openStripCount == 2;
        strips.Reserve(lonePoint ? 2 : 1);
        strips.Append(end);
        if (lonePoint) {
            // The geometry shader sees the point between two end markers and draws it as a dot.
            strips.Append(end);
            drawList.segmentCount += 1;
        }
    }
    drawList.openStripCount = 0;
}

void VectorDisplay::AddSegment(const VectorVertex& a, const VectorVertex& b) {
    VectorArray<VectorVertex>& strips = drawList.strips;
    strips.Reserve(4);
    strips.Append(WithFlags(a, PTF_LINE_STRIPSTART));
    strips.Append(a);
    strips.Append(b);
    strips.Append(WithFlags(b, PTF_LINE_STRIPEND));
    drawList.segmentCount += 1;
}

void VectorDisplay::AddTriangle(const VectorVertex& a, const VectorVertex& b, const VectorVertex& c) {
    drawList.triangles.Append({{a, b, c}});
}

void VectorDisplay::AddPenTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
    drawList.triangles.Append({{PenVertex(a), PenVertex(b), PenVertex(c)}});
}

void VectorDisplay::AppendQuad(VectorArray<VectorTriangle>& triangles, const VectorVertex& a, const VectorVertex& b,
                               const VectorVertex& c, const VectorVertex& d) {
    // The third corner of each half hides the edge back to its first: the diagonal a-c.
    triangles.Reserve(2);
    triangles.Append({{a, b, WithFlags(c, PTF_TRIANGLE_DISCARDLINE)}});
    triangles.Append({{c, d, WithFlags(a, PTF_TRIANGLE_DISCARDLINE)}});
}

void VectorDisplay::AddQuad(const VectorVertex& a, const VectorVertex& b, const VectorVertex& c,
                            const VectorVertex& d) {
    AppendQuad(drawList.triangles, a, b, c, d);
}

void VectorDisplay::AddPolygonFan(std::span<const VectorVertex> vertices, std::span<const int> indices) {
    const int n = static_cast<int>(indices.size());
    if (n < 3) return;
    for (int index : indices)
        if (index < 0 || static_cast<size_t>(index) >= vertices.size()) return;
    // One triangle per index: two more than the fan uses, as the list has always grown.
    drawList.triangles.Reserve(n);
    const VectorVertex& first = vertices[static_cast<size_t>(indices[0])];
    for (int k = 2; k < n; ++k) {
        VectorTriangle t{{first, vertices[static_cast<size_t>(indices[static_cast<size_t>(k - 1)])],
                          vertices[static_cast<size_t>(indices[static_cast<size_t>(k)])]}};
        // Edges inside the fan stay unwired: only the outline shows.
        if (k != 2) t.v[0].flags |= PTF_TRIANGLE_DISCARDLINE;
        if (k != n - 1) t.v[2].flags |= PTF_TRIANGLE_DISCARDLINE;
        drawList.triangles.Append(t);
    }
}

void VectorDisplay::AddTexturedQuad(const VectorVertex& a, const VectorVertex& b, const VectorVertex& c,
                                    const VectorVertex& d, const VectorTextureSetup& textureSetup) {
    drawList.ReserveTextured(2);
    drawList.AppendTextured({{a, b, WithFlags(c, PTF_TRIANGLE_DISCARDLINE)}}, textureSetup);
    drawList.AppendTextured({{c, d, WithFlags(a, PTF_TRIANGLE_DISCARDLINE)}}, textureSetup);
}

void VectorDisplay::AddCube(std::span<const VectorVertex, 8> corners) {
    for (const auto& face : kCubeFaces)
        AppendQuad(drawList.triangles, corners[static_cast<size_t>(face[0])], corners[static_cast<size_t>(face[1])],
                   corners[static_cast<size_t>(face[2])], corners[static_cast<size_t>(face[3])]);
}

void VectorDisplay::AddWireBox(const glm::vec3& centre, const glm::vec3& half) {
    const glm::vec3 lo = centre - half;
    const glm::vec3 hi = centre + half;
    // Around the low-z face from (lo, lo), up along z, around the high-z face.
    const glm::vec2 ring[5] = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}, {lo.x, lo.y}};
    MoveTo(ring[0].x, ring[0].y, lo.z);
    for (int i = 1; i < 5; ++i) LineTo(ring[i].x, ring[i].y, lo.z);
    for (const glm::vec2& corner : ring) LineTo(corner.x, corner.y, hi.z);
    EndStrip();
    // The three edges along z that the strip did not cover.
    for (int i = 1; i < 4; ++i) {
        MoveTo(ring[i].x, ring[i].y, lo.z);
        LineTo(ring[i].x, ring[i].y, hi.z);
        EndStrip();
    }
}
