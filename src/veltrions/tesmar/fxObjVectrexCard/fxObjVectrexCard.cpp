/*
 * Draws a stepped slab as fourteen quads over sixteen shared points. The start gives the shared
 * vertices their colour and thickness and, when textured, loads the picture; an update then
 * rewrites only their positions from the current transform and builds the quads from copies.
 * kOutline holds both a point's place and its texture bytes, and kQuads refers to points by index,
 * so reordering the outline means renumbering the quads.
 */
#include "veltrions/tesmar/fxObjVectrexCard/fxObjVectrexCard.h"

#include "veltrions/tesmar/VectorObjects/TexturedQuad.h"
#include "veltrions/tesmar/VectorObjects/VectorObjectFrame.h"

namespace {

// The outline on the +z face; points 8-15 repeat it on the -z face.
struct OutlinePoint {
    float x, y;
    uint8_t u, v; // in the label picture
};
constexpr std::array<OutlinePoint, 8> kOutline = {{
    {-0.2f, -0.5f, 32, 7},
    {-0.2f, 0.0f, 32, 115},
    {-0.3f, 0.1f, 5, 139},
    {-0.3f, 0.5f, 5, 250},
    {0.3f, 0.5f, 232, 250},
    {0.3f, 0.1f, 232, 139},
    {0.3f, 0.0f, 232, 115},
    {0.3f, -0.5f, 232, 7},
}};
constexpr float kHalfThickness = 0.05f;

// The eight sides, then the +z face and the -z face in three quads each.
constexpr std::array<std::array<int, 4>, fxObjVectrexCard::kQuadCount> kQuads = {{
    {0, 1, 9, 8},
    {1, 2, 10, 9},
    {2, 3, 11, 10},
    {3, 4, 12, 11},
    {4, 5, 13, 12},
    {5, 6, 14, 13},
    {6, 7, 15, 14},
    {15, 7, 0, 8},
    {6, 1, 0, 7},
    {5, 2, 1, 6},
    {4, 3, 2, 5},
    {9, 14, 15, 8},
    {10, 13, 14, 9},
    {10, 11, 12, 13},
}};

glm::vec3 ModelPoint(int k) {
    // k runs 0..15: the remainder picks the outline point and the half picks the face, so point 9
    // is outline point 1 at z -0.05, that is (-0.2, 0.0, -0.05).
    const OutlinePoint& p = kOutline[static_cast<size_t>(k % 8)];
    return {p.x, p.y, k < 8 ? kHalfThickness : -kHalfThickness};
}

} // namespace

fxObjVectrexCard::fxObjVectrexCard(FxClassInfo* info) : FxClass(info) {
    // No transform link: other effects do not follow the cartridge.
    StartAtScale(Transform, 0.01f);
}

void fxObjVectrexCard::DeclareOwnAttributes(FxClassInfo& info, const fxObjVectrexCard& sample) {
    using Type = FxAttributeType;
    info.AddAttribute(Type::Transform3D, "Transform", sample, &fxObjVectrexCard::Transform);
    info.AddAttribute(Type::Float, "Thickness", sample, &fxObjVectrexCard::Thickness)->SetRange(0.0f, 2.0f);
    info.AddAttribute(Type::ColorRGB, "Color", sample, &fxObjVectrexCard::Color);
    info.AddAttribute(Type::Bool, "Textured", sample, &fxObjVectrexCard::Textured);
}

std::array<uint8_t, 2> fxObjVectrexCard::PointBytes(int k) {
    const OutlinePoint& p = kOutline[static_cast<size_t>(k % 8)];
    return {p.u, p.v};
}

void fxObjVectrexCard::OnStartDemo() {
    // Loaded once: a later start (or a failed load) keeps what the name holds.
    if (Textured && texture.params.fileName != kPictureFile) {
        LoadPicture(texture, kPictureFile);
    }
    // Color and Thickness are captured here and OnUpdate rewrites positions only, so a change to
    // either shows from the next start.
    for (VectorVertex& v : vertices) v = ObjectVertex(Color, 0, Thickness);
}

void fxObjVectrexCard::OnUpdate() {
    const VectorObjectFrame frame = BeginVectorObjectFrame(*this, Transform);
    if (!frame.display) return;
    for (int k = 0; k < kPointCount; ++k)
        vertices[static_cast<size_t>(k)].position = TransformPoint(&frame.model, ModelPoint(k));
    for (const auto& quad : kQuads) {
        std::array<VectorVertex, 4> c;
        for (size_t k = 0; k < 4; ++k) {
            // A copy, because the texture flags belong to this quad's corner: the shared vertex
            // keeps its flags of 0, which the untextured branch relies on when Textured is
            // switched off between frames.
            c[k] = vertices[static_cast<size_t>(quad[k])];
            if (!Textured) continue;
            const std::array<uint8_t, 2> bytes = PointBytes(quad[k]);
            c[k].flags = TextureCornerFlags(bytes[0], bytes[1], PTF_TRIANGLE_DISCARDLINE);
        }
        if (Textured) frame.display->AddTexturedQuad(c[0], c[1], c[2], c[3], TexturedQuadSetup(texture));
        else frame.display->AddQuad(c[0], c[1], c[2], c[3]);
    }
}
