/*
 * Places a fixed table of model points in the world each frame and appends the body's outlined
 * fans, the front quads, the plinth front and last a wire cube. The start must come first: it
 * gives the point records their colour and thickness, turns the screen's UVs into bytes and fills
 * the cube's corners, while an update rewrites only the positions of the point records. Changes to
 * those start values therefore show after the next start. The front step hands the corners of its
 * last quad to the cube step, which takes from them the plane it flattens the cube against.
 */
#include "veltrions/tesmar/fxObjVectrex/fxObjVectrex.h"

#include "veltrions/tesmar/VectorObjects/TexturedQuad.h"
#include "veltrions/tesmar/VectorObjects/UnitBox.h"
#include "veltrions/tesmar/VectorObjects/VectorObjectFrame.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <utility>

namespace {

// Cabinet 0-9, plinth 10-17, neck 18-25, screen 26-29; the front faces -z.
constexpr std::array<glm::vec3, fxObjVectrex::kPointCount> kPoints = {{
    {-0.5f, 0.2f, -0.5f},  {0.5f, 0.2f, -0.5f},   {0.5f, 1.2f, -0.5f},   {-0.5f, 1.2f, -0.5f},
    {-0.5f, 1.2f, 0.2f},   {0.5f, 1.2f, 0.2f},    {-0.5f, 0.9f, 0.5f},   {0.5f, 0.9f, 0.5f},
    {-0.5f, 0.2f, 0.5f},   {0.5f, 0.2f, 0.5f},    {-0.5f, 0.0f, -0.5f},  {0.5f, 0.0f, -0.5f},
    {0.5f, 0.15f, -0.5f},  {-0.5f, 0.15f, -0.5f}, {-0.5f, 0.0f, 0.5f},   {0.5f, 0.0f, 0.5f},
    {0.5f, 0.15f, 0.5f},   {-0.5f, 0.15f, 0.5f},  {-0.4f, 0.1f, -0.4f},  {0.4f, 0.1f, -0.4f},
    {0.4f, 0.3f, -0.4f},   {-0.4f, 0.3f, -0.4f},  {-0.4f, 0.1f, 0.4f},   {0.4f, 0.1f, 0.4f},
    {0.4f, 0.3f, 0.4f},    {-0.4f, 0.3f, 0.4f},   {-0.4f, 0.33f, -0.51f}, {0.4f, 0.33f, -0.51f},
    {0.4f, 1.13f, -0.51f}, {-0.4f, 1.13f, -0.51f},
}};

// The outlined polygons, each a fan; -1 ends a shorter one.
constexpr std::array<std::array<int, 5>, fxObjVectrex::kFanCount> kFans = {{
    {1, 2, 5, 7, 9},      // cabinet right side
    {3, 4, 5, 2, -1},     // top
    {4, 6, 7, 5, -1},     // bevel
    {9, 7, 6, 8, -1},     // back
    {0, 8, 6, 4, 3},      // left side
    {0, 1, 9, 8, -1},     // underside
    {11, 12, 16, 15, -1}, // plinth right
    {13, 17, 16, 12, -1}, // plinth top
    {15, 16, 17, 14, -1}, // plinth back
    {14, 17, 13, 10, -1}, // plinth left
    {14, 10, 11, 15, -1}, // plinth bottom
    {18, 21, 20, 19, -1}, // the neck's four sides
    {19, 20, 24, 23, -1},
    {23, 24, 25, 22, -1},
    {22, 25, 21, 18, -1},
}};

// All three quads start at the lower corner on the -x side and run up, across to +x and down
// again. The byte pairs in AddTexturedModelQuad and the direction of the normal in ScreenPlane
// rely on this order.
constexpr std::array<int, 4> kCabinetFront = {0, 3, 2, 1};
constexpr std::array<int, 4> kScreen = {26, 29, 28, 27};
constexpr std::array<int, 4> kPlinthFront = {10, 13, 12, 11};

// Where the faces sit in the shared picture: the cabinet front u 2..253,
// v 78..249, the plinth front v 48..71. Model -x takes the high u, so the
// picture reads the right way round from the front.
constexpr uint8_t kFrontULow = 2, kFrontUHigh = 253;
// The low v goes to the lower edge of each face, so v grows upwards on the model.
constexpr uint8_t kCabinetVLow = 78, kCabinetVHigh = 249;
constexpr uint8_t kPlinthVLow = 48, kPlinthVHigh = 71;

constexpr const char* kScreenFilter = ".png|.jpg|.hdr";

// The cube's faces as closed strips: a start marker, the four corners and
// the first again, then the end marker.
void AddClosedStrip(VectorDisplay& display, const std::array<VectorVertex, 8>& corners, const std::array<int, 4>& face) {
    VectorArray<VectorVertex>& strips = display.drawList.strips;
    const VectorVertex& first = corners[static_cast<size_t>(face[0])];
    VectorVertex marker = first;
    marker.flags |= PTF_LINE_STRIPSTART;
    // Room for the start marker, five corners (k % 4 returns to the first at k = 4) and the end
    // marker.
    strips.Reserve(7);
    strips.Append(marker);
    for (int k = 0; k <= 4; ++k) strips.Append(corners[static_cast<size_t>(face[static_cast<size_t>(k % 4)])]);
    // The records went straight into the list, so the counters are set by hand before the strip is
    // ended: one marker and five corners make 6 records, and five points joined in a row make 4
    // segments.
    display.drawList.openStripCount = 6;
    display.drawList.segmentCount += 4;
    display.EndStrip();
}

} // namespace

fxObjVectrex::fxObjVectrex(FxClassInfo* info) : FxClass(info) {
    // No transform link: other effects do not follow the console.
    StartAtScale(Transform, 0.01f);
}

void fxObjVectrex::DeclareOwnAttributes(FxClassInfo& info, const fxObjVectrex& sample) {
    using Type = FxAttributeType;
    using Self = fxObjVectrex;
    info.AddAttribute(Type::Transform3D, "Transform", sample, &Self::Transform);
    info.AddAttribute(Type::Float, "Thickness", sample, &Self::Thickness)->SetRange(0.0f, 2.0f);
    info.AddAttribute(Type::ColorRGB, "Color", sample, &Self::Color);
    info.AddAttribute(Type::Bool, "Textured", sample, &Self::Textured);
    info.AddAttribute(Type::Texture, "ScreenTexture", sample, &Self::ScreenTexture)->SetFileFilter(kScreenFilter);
    info.AddAttribute(Type::Vec2, "ScreenUVi", sample, &Self::ScreenUVi)->SetRange(0.0f, 1.0f);
    info.AddAttribute(Type::Vec2, "ScreenUVf", sample, &Self::ScreenUVf)->SetRange(0.0f, 1.0f);
    info.AddAttribute(Type::Bool, "MirrorU", sample, &Self::MirrorU);
    info.AddAttribute(Type::Bool, "MirrorV", sample, &Self::MirrorV);
    info.AddAttribute(Type::Separator, "_Separator_", 0);
    info.AddAttribute(Type::Transform3D, "CubeTransform", sample, &Self::CubeTransform);
    info.AddAttribute(Type::Float, "CubeThicknessIn", sample, &Self::CubeThicknessIn)->SetRange(0.0f, 2.0f);
    info.AddAttribute(Type::Float, "CubeThicknessOut", sample, &Self::CubeThicknessOut)->SetRange(0.0f, 2.0f);
    info.AddAttribute(Type::Float, "CubeScale", sample, &Self::CubeScale);
    info.AddAttribute(Type::ColorRGBA, "CubeColorIn", sample, &Self::CubeColorIn);
    info.AddAttribute(Type::ColorRGBA, "CubeColorOut", sample, &Self::CubeColorOut);
}

Texture& fxObjVectrex::SharedTexture() {
    // Released at process exit; TextureImage::FreeAll at shutdown has let go
    // of its image by then, so its destructor touches no GL.
    static Texture shared;
    return shared;
}

void fxObjVectrex::OnStartDemo() {
    Texture& shared = SharedTexture();
    // A failed load stays attached as an image without pixels and is not
    // read again; no image at all (never loaded, or freed at a shutdown) loads.
    if (Textured && !shared.GetImage()) {
        LoadPicture(shared, kPictureFile);
    }
    // Positions are left for OnUpdate; colour, flags and thickness stay as set here until the next
    // start.
    for (int k = 0; k < kPointCount; ++k)
        vertices[static_cast<size_t>(k)] = ObjectVertex(Color, 0, Thickness);
    screenU0 = TextureByte(ScreenUVi.x);
    // Subtracting from 255 turns v over: byte 0 becomes 255 and byte 255 becomes 0. The u bytes
    // are kept as they are.
    screenV0 = static_cast<uint8_t>(255 - TextureByte(ScreenUVi.y));
    screenU1 = TextureByte(ScreenUVf.x);
    screenV1 = static_cast<uint8_t>(255 - TextureByte(ScreenUVf.y));
    ScreenTexture.Resolve(sequence);
    // The corners span -1 to 1, a cube of side 2 about its own centre, so a CubeScale of 0.1 gives
    // a side of 0.2 before the other transforms. The w of 1 lets translations act on them.
    for (int k = 0; k < kUnitBoxCorners; ++k) {
        cubeCorners[static_cast<size_t>(k)] = glm::vec4(UnitBoxCorner(k, glm::vec3(-1.0f), glm::vec3(1.0f)), 1.0f);
        cubeVertices[static_cast<size_t>(k)] = VectorVertex{};
    }
}

bool fxObjVectrex::ScreenPlane(const glm::vec3& q0, const glm::vec3& q1, const glm::vec3& q2, glm::vec3& normal,
                               float& offset) {
    // q1 is the corner both edges share. In the front quads' order, across points to +x and down
    // to -y, so their cross product points to -z, out of the front.
    const glm::vec3 across = q2 - q1, down = q0 - q1;
    const float acrossLength = glm::length(across), downLength = glm::length(down);
    // Written as a negated comparison so that a NaN length is refused along with zero, before the
    // divisions below.
    if (!(acrossLength > 0.0f && downLength > 0.0f)) return false;
    // Both edges are normalised first, so the normal has unit length as long as they meet at a
    // right angle; AddCube needs that to use its dot products as distances.
    normal = glm::cross(across / acrossLength, down / downLength);
    offset = glm::dot(normal, q0);
    // An infinite or NaN component makes the sum infinite or NaN too, so one test covers all
    // three. The outputs are already written at this point, so a caller must go by the result.
    return std::isfinite(offset) && std::isfinite(normal.x + normal.y + normal.z);
}

void fxObjVectrex::AddTexturedModelQuad(VectorDisplay& display, const std::array<int, 4>& points, QuadBytes b,
                                        Texture& texture, int32_t bits) {
    // The bytes are a copy, so swapping them stays local to this quad. The mirrors act on every
    // quad drawn through here, the cabinet and plinth fronts as well as the screen.
    if (MirrorU) std::swap(b.uA, b.uB);
    if (MirrorV) std::swap(b.vA, b.vB);
    // The first two corners share uA and the first and last share vA, so pair A belongs to the
    // lower -x corner and pair B to the upper +x one.
    const std::array<std::pair<uint8_t, uint8_t>, 4> bytes = {{{b.uA, b.vA}, {b.uA, b.vB}, {b.uB, b.vB}, {b.uB, b.vA}}};
    std::array<VectorVertex, 4> c;
    for (size_t k = 0; k < 4; ++k) {
        // Works on copies: the flags in vertices are not reset between frames, so texture bytes
        // written there would carry over into later fans and quads.
        c[k] = vertices[static_cast<size_t>(points[k])];
        c[k].flags = TextureCornerFlags(bytes[k].first, bytes[k].second, c[k].flags | bits);
    }
    display.AddTexturedQuad(c[0], c[1], c[2], c[3], TexturedQuadSetup(texture));
}

void fxObjVectrex::AddPlainModelQuad(VectorDisplay& display, const std::array<int, 4>& p) {
    const auto at = [&](int k) -> const VectorVertex& { return vertices[static_cast<size_t>(p[static_cast<size_t>(k)])]; };
    display.AddQuad(at(0), at(1), at(2), at(3));
}

std::array<glm::vec3, 3> fxObjVectrex::AddFront(VectorDisplay& display) {
    // The final UV bytes form pair A and so land on the lower -x corner, which puts U1 on the same
    // side as the high u of the cabinet picture.
    const QuadBytes screenBytes{screenU1, screenV1, screenU0, screenV0};
    const bool screenBound = ScreenTexture.HasSource();
    const std::array<int, 4>* last = &kCabinetFront;
    // Three cases: textured, the picture covers the cabinet and a bound screen texture gets its
    // own quad in front; untextured with a bound texture, that texture fills the whole cabinet
    // front; with neither, the front is a plain quad.
    if (Textured) {
        AddTexturedModelQuad(display, kCabinetFront, {kFrontUHigh, kCabinetVLow, kFrontULow, kCabinetVHigh},
                             SharedTexture(), 0);
        if (screenBound) {
            AddTexturedModelQuad(display, kScreen, screenBytes, ScreenTexture, PTF_TRIANGLE_DISCARDLINE);
            last = &kScreen;
        }
    } else if (screenBound) {
        AddTexturedModelQuad(display, kCabinetFront, screenBytes, ScreenTexture, 0);
    } else {
        AddPlainModelQuad(display, kCabinetFront);
    }
    // Reads the positions already placed this frame. In model units the plane lies at z = -0.51
    // when the screen quad was drawn and at -0.5 otherwise.
    const auto corner = [&](int k) { return vertices[static_cast<size_t>((*last)[static_cast<size_t>(k)])].position; };
    return {corner(0), corner(1), corner(2)};
}

void fxObjVectrex::AddCube(VectorDisplay& display, const glm::mat4& model, float fade,
                           const std::array<glm::vec3, 3>& front) {
    glm::vec3 normal(0.0f);
    float offset = 0.0f;
    // Without a plane (an edge of no length) the cube stands unflattened.
    const bool plane = ScreenPlane(front[0], front[1], front[2], normal, offset);
    // The matrix is rebuilt from the transform's current values before the next line reads it.
    CubeTransform.Compose();
    // Applied from right to left: the corners are scaled about the cube's centre, placed by
    // CubeTransform, then carried along with the console. CubeScale therefore does not change how
    // far the cube is moved.
    const glm::mat4 cube = model * CubeTransform.matrix * glm::scale(glm::mat4(1.0f), glm::vec3(CubeScale));
    for (size_t k = 0; k < cubeVertices.size(); ++k) {
        glm::vec3 p = glm::vec3(cube * cubeCorners[k]);
        // The distance behind the plane, or 0 on it or in front. With normal (0, 0, -1) and offset
        // 0.51, a corner at z = -0.41 has depth 0.1 and the next line moves it to z = -0.51, on
        // the plane.
        const float depth = plane ? std::max(0.0f, offset - glm::dot(normal, p)) : 0.0f;
        p += normal * depth;
        // The style is chosen for each corner, so an edge that crosses the plane has an inner
        // style at one end and an outer one at the other. A corner lying exactly on the plane
        // counts as outside.
        const glm::vec4& color = depth != 0.0f ? CubeColorIn : CubeColorOut;
        const float thickness = depth != 0.0f ? CubeThicknessIn : CubeThicknessOut;
        VectorVertex& v = cubeVertices[k];
        v = ObjectVertex(glm::vec3(color), VectorObjectFlags(color.a * fade, 0), thickness);
        v.position = p;
    }
    for (const auto& face : kUnitBoxFaces) AddClosedStrip(display, cubeVertices, face);
}

void fxObjVectrex::OnUpdate() {
    const VectorObjectFrame frame = BeginVectorObjectFrame(*this, Transform);
    if (!frame.display) return;
    // All points are placed before anything is drawn, since the fans, both fronts and the cube's
    // plane read these positions.
    for (int k = 0; k < kPointCount; ++k)
        vertices[static_cast<size_t>(k)].position = TransformPoint(&frame.model, kPoints[static_cast<size_t>(k)]);
    for (const auto& fan : kFans) {
        // The end marker can only stand in the fifth place, so a fan has four or five corners.
        const size_t n = fan[4] < 0 ? 4 : 5;
        frame.display->AddPolygonFan(vertices, std::span<const int>(fan.data(), n));
    }
    // Must run before AddCube, which needs the corners returned here.
    const std::array<glm::vec3, 3> front = AddFront(*frame.display);
    if (Textured)
        AddTexturedModelQuad(*frame.display, kPlinthFront, {kFrontUHigh, kPlinthVLow, kFrontULow, kPlinthVHigh},
                             SharedTexture(), 0);
    else
        AddPlainModelQuad(*frame.display, kPlinthFront);
    AddCube(*frame.display, frame.model, frame.fade, front);
}
