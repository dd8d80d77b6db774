/*
 * Draws a box whose six faces each rise to a peak, as 24 two-coloured triangles ordered by depth.
 * OnStartDemo builds the fixed shape. OnUpdate then places the vertices, measures the triangles
 * from those world positions, and repeatedly takes the next one by depth, in that order, since
 * each step reads what the one before wrote into the shared lists.
 */
#include "veltrions/tesmar/fxObjGlenz/fxObjGlenz.h"

#include "nimbar/render/buffer/RenderBuffer.h"
#include "veltrions/tesmar/VectorObjects/UnitBox.h"
#include "veltrions/tesmar/VectorObjects/VectorObjectFrame.h"

#include <algorithm>
#include <array>

namespace {

// The face peaks, after the eight corners of the unit box.
constexpr std::array<glm::vec3, 6> kPeaks = {{{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}}};

// Each face's four triangles around its peak; colours alternate along the list.
constexpr std::array<std::array<int32_t, 3>, fxObjGlenz::kTriangleCount> kTriangles = {{
    {2, 1, 13}, {1, 0, 13}, {0, 3, 13}, {3, 2, 13},  // bottom
    {5, 4, 8},  {4, 0, 8},  {0, 1, 8},  {1, 5, 8},   // +z
    {5, 6, 12}, {6, 7, 12}, {7, 4, 12}, {4, 5, 12},  // top
    {2, 3, 10}, {3, 7, 10}, {7, 6, 10}, {6, 2, 10},  // -z
    {2, 6, 9},  {6, 5, 9},  {5, 1, 9},  {1, 2, 9},   // +x
    {0, 4, 11}, {4, 7, 11}, {7, 3, 11}, {3, 0, 11},  // -x
}};

} // namespace

fxObjGlenz::fxObjGlenz(FxClassInfo* info) : FxClass(info) { transform = &Transform; }

void fxObjGlenz::DeclareOwnAttributes(FxClassInfo& info, const fxObjGlenz& sample) {
    using Type = FxAttributeType;
    info.AddAttribute(Type::Transform3D, "Transform", sample, &fxObjGlenz::Transform);
    info.AddAttribute(Type::ColorRGBA, "ColorPoly0 Out", sample, &fxObjGlenz::ColorPoly0Out);
    info.AddAttribute(Type::ColorRGBA, "ColorPoly0 In", sample, &fxObjGlenz::ColorPoly0In);
    info.AddAttribute(Type::ColorRGBA, "ColorPoly1 Out", sample, &fxObjGlenz::ColorPoly1Out);
    info.AddAttribute(Type::ColorRGBA, "ColorPoly1 In", sample, &fxObjGlenz::ColorPoly1In);
    info.AddAttribute(Type::Float, "RadiusCube", sample, &fxObjGlenz::RadiusCube);
    info.AddAttribute(Type::Float, "RadiusPeak", sample, &fxObjGlenz::RadiusPeak);
    info.AddAttribute(Type::Vec3, "WallPos", sample, &fxObjGlenz::WallPos);
    info.AddAttribute(Type::Bool, "WallDebug", sample, &fxObjGlenz::WallDebug);
}

void fxObjGlenz::OnStartDemo() {
    vertices.assign(kVertexCount, GlenzVertex{});
    triangles.assign(kTriangleCount, GlenzTriangle{});
    for (int k = 0; k < kVertexCount; ++k) {
        GlenzVertex& v = vertices[static_cast<size_t>(k)];
        // The corners come first and the peaks after them, the numbering kTriangles is written in;
        // PlaceVertices also tells the two apart by it.
        v.unit = k < kUnitBoxCorners ? glm::vec3(kUnitBoxCornerSides[static_cast<size_t>(k)])
                                     : kPeaks[static_cast<size_t>(k - kUnitBoxCorners)];
        v.number = k;
    }
    for (int k = 0; k < kTriangleCount; ++k) {
        GlenzTriangle& t = triangles[static_cast<size_t>(k)];
        std::copy(kTriangles[static_cast<size_t>(k)].begin(), kTriangles[static_cast<size_t>(k)].end(), t.v);
        // The four triangles of a face go round its peak in list order, so neighbours get
        // different colours. Reordering kTriangles would change the pattern.
        t.parity = k % 2;
    }
}

void fxObjGlenz::PlaceVertices(const glm::mat4& model) {
    for (GlenzVertex& v : vertices) {
        const float radius = v.number < kUnitBoxCorners ? RadiusCube : RadiusPeak;
        // The wall is a lower bound on each world axis separately: with WallPos (-0.5, -1, -1) a
        // vertex at (-0.8, 0.2, 0.5) lands at (-0.5, 0.2, 0.5). The shape is flattened against the
        // planes, not cut.
        v.world = glm::max(TransformPoint(&model, v.unit * radius), WallPos);
    }
}

void fxObjGlenz::MeasureTriangles(const glm::vec3& eye, const glm::vec3& axis) {
    for (GlenzTriangle& t : triangles) {
        const glm::vec3& p = vertices[static_cast<size_t>(t.v[0])].world;
        const glm::vec3& q = vertices[static_cast<size_t>(t.v[1])].world;
        const glm::vec3& r = vertices[static_cast<size_t>(t.v[2])].world;
        const glm::vec3 centre = (p + q + r) / 3.0f;
        t.depth = glm::dot(centre, axis);
        // Tells whether the cross product points away from the eye. With p (1, 0, 0), q at the
        // origin, r (0, 1, 0) and the eye at (0, 0, 5), it is (0, 0, 1) and the dot product -5, so
        // facing is false. A triangle flattened to zero area gives 0 and counts as facing.
        t.facing = glm::dot(glm::cross(p - q, r - q), centre - eye) >= 0.0f;
        // Last frame left every triangle marked; without this reset NextToDraw would find none.
        t.drawn = false;
    }
}

// Picks the undrawn triangle with the greatest depth; on a tie the earlier one in the list wins.
// At least one must still be undrawn, as the result is dereferenced, and the caller has to mark
// it. The list itself keeps its order.
GlenzTriangle& fxObjGlenz::NextToDraw() {
    GlenzTriangle* best = nullptr;
    for (GlenzTriangle& t : triangles)
        if (!t.drawn && (!best || t.depth > best->depth)) best = &t;
    return *best;
}

void fxObjGlenz::OnUpdate() {
    SetDebugFlag(*this, WallDebug);
    const VectorObjectFrame frame = BeginVectorObjectFrame(*this, Transform);
    // The current render buffer supplies the camera, so without one there is no eye or axis to
    // order by.
    if (!frame.display || !RenderBuffer::Current) return;
    // By parity, then facing: parity 0 takes ColorPoly1, parity 1 ColorPoly0.
    const std::array<std::array<glm::vec4, 2>, 2> colors = {{{ColorPoly1In, ColorPoly1Out}, {ColorPoly0In, ColorPoly0Out}}};
    std::array<std::array<VectorVertex, 2>, 2> templates;
    for (size_t parity = 0; parity < 2; ++parity)
        for (size_t facing = 0; facing < 2; ++facing) {
            const glm::vec4& c = colors[parity][facing];
            templates[parity][facing] = ObjectVertex(glm::vec3(c), VectorObjectFlags(c.a * frame.fade, kFilledTriangle));
        }
    const glm::mat4& cameraToWorld = RenderBuffer::GetInverseView(*RenderBuffer::Current);
    PlaceVertices(frame.model);
    // The fourth column of the inverse view is the eye's position, the third the camera's z axis,
    // both in world space.
    MeasureTriangles(glm::vec3(cameraToWorld[3]), glm::vec3(cameraToWorld[2]));
    // One pass per triangle, each marking one as drawn, so NextToDraw has a candidate left every
    // time.
    for (size_t n = 0; n < triangles.size(); ++n) {
        GlenzTriangle& t = NextToDraw();
        std::array<VectorVertex, 3> corners;
        corners.fill(templates[static_cast<size_t>(t.parity & 1)][t.facing ? 1 : 0]);
        for (size_t k = 0; k < 3; ++k) corners[k].position = vertices[static_cast<size_t>(t.v[k])].world;
        frame.display->AddTriangle(corners[0], corners[1], corners[2]);
        t.drawn = true;
    }
    // Added after the ordered triangles and not part of their depth order.
    if (WallDebug) AddWallSlabs(*frame.display, glm::vec3(frame.model[3]));
}

// Three thin slabs at the wall's planes beside the object.
void fxObjGlenz::AddWallSlabs(VectorDisplay& display, const glm::vec3& centre) const {
    // The larger radius lets the slabs span both corners and peaks. It is the attribute's value,
    // so scale in Transform does not enlarge them.
    const float m = std::max(RadiusCube, RadiusPeak);
    constexpr float kThin = 0.01f;
    AddDebugWireBox(display, {WallPos.x, centre.y, centre.z}, {kThin, m, m});
    AddDebugWireBox(display, {centre.x, WallPos.y, centre.z}, {m, kThin, m});
    AddDebugWireBox(display, {centre.x, centre.y, WallPos.z}, {m, m, kThin});
}
