#include "veltrions/tesmar/fxObjCubemap/fxObjCubemap.h"

#include "veltrions/tesmar/VectorObjects/UnitBox.h"
#include "veltrions/tesmar/VectorObjects/VectorObjectFrame.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <array>

// The block's layout on each axis, and what the colour ramp measures from.
struct fxObjCubemap::Grid {
    int32_t n = 1;
    glm::vec3 cell{1.0f};  // a cube's size
    glm::vec3 span{1.0f};  // the opened block's size
    glm::vec3 first{0.0f}; // the first cube's centre
    glm::vec3 pitch{1.0f}; // between neighbouring centres
    glm::vec3 centre{0.0f}; // the object's position in the world
    bool ramp = false;      // inner faces take the ramp
};

fxObjCubemap::fxObjCubemap(FxClassInfo* info) : FxClass(info) { transform = &Transform; }

void fxObjCubemap::DeclareOwnAttributes(FxClassInfo& info, const fxObjCubemap& sample) {
    using Type = FxAttributeType;
    using Self = fxObjCubemap;
    info.AddAttribute(Type::Transform3D, "Transform", sample, &Self::Transform);
    info.AddAttribute(Type::Transform3D, "TransformCube", sample, &Self::TransformCube);
    AddCountAttribute(info, "Cubes", sample, &Self::Cubes, kCubesPerEdge);
    info.AddAttribute(Type::ColorRGB, "ColorOut", sample, &Self::ColorOut);
    info.AddAttribute(Type::ColorRGB, "ColorIn0", sample, &Self::ColorIn0);
    info.AddAttribute(Type::ColorRGB, "ColorIn1", sample, &Self::ColorIn1);
    info.AddAttribute(Type::Vec3, "Size", sample, &Self::Size);
    info.AddAttribute(Type::Float, "Thickness", sample, &Self::Thickness)->SetRange(0.0f, 2.0f);
    info.AddAttribute(Type::Float, "Opened", sample, &Self::Opened)->SetRange(0.0f, 1.0f);
    info.AddAttribute(Type::Float, "ColorInRamp", sample, &Self::ColorInRamp);
}

void fxObjCubemap::OnUpdate() {
    // Written back, as a count raised to 1 always was: a file's wild count
    // shows clamped in the attribute instead of hanging every frame.
    Cubes = CountInRange(*this, "Cubes", Cubes, kCubesPerEdge, &reportedCubes);
    const VectorObjectFrame frame = BeginVectorObjectFrame(*this, Transform);
    if (!frame.display) return;
    TransformCube.Compose();
    Grid grid;
    grid.n = Cubes;
    grid.cell = Size / static_cast<float>(grid.n);
    grid.span = Size + static_cast<float>(grid.n - 1) * Opened;
    grid.first = -grid.span / 2.0f + grid.cell / 2.0f;
    grid.pitch = grid.cell + Opened;
    grid.centre = glm::vec3(frame.model[3]);
    grid.ramp = !(Opened <= 0.0f);
    const VectorVertex pattern = ObjectVertex(ColorOut, VectorObjectFlags(frame.fade, PTF_COLOR_BACK), Thickness);
    const glm::mat4 cube = glm::scale(TransformCube.matrix, grid.cell);
    for (int32_t i = 0; i < grid.n; ++i)
        for (int32_t j = 0; j < grid.n; ++j)
            for (int32_t l = 0; l < grid.n; ++l) {
                glm::mat4 placed = cube;
                placed[3] = glm::vec4(grid.first + glm::vec3(i, j, l) * grid.pitch, 1.0f);
                AddCube(*frame.display, grid, {i, j, l}, frame.model * placed, pattern);
            }
}

// A face is outer when each of its corners lies on the block's boundary;
// inner faces take the ramp by their corners' distance from the centre,
// measured in halves of the opened block per axis.
void fxObjCubemap::AddCube(VectorDisplay& display, const Grid& grid, const glm::ivec3& index,
                           const glm::mat4& world, const VectorVertex& pattern) const {
    std::array<glm::vec3, kUnitBoxCorners> positions;
    std::array<bool, kUnitBoxCorners> onBoundary;
    for (int k = 0; k < kUnitBoxCorners; ++k) {
        const glm::ivec3& side = kUnitBoxCornerSides[static_cast<size_t>(k)];
        positions[static_cast<size_t>(k)] = TransformPoint(&world, glm::vec3(side) * 0.5f);
        bool boundary = false;
        for (int axis = 0; axis < 3; ++axis)
            boundary |= (index[axis] == 0 && side[axis] < 0) || (index[axis] == grid.n - 1 && side[axis] > 0);
        onBoundary[static_cast<size_t>(k)] = boundary;
    }
    for (const auto& face : kUnitBoxFaces) {
        const bool outer = std::all_of(face.begin(), face.end(), [&](int k) { return onBoundary[static_cast<size_t>(k)]; });
        std::array<VectorVertex, 4> quad;
        for (size_t c = 0; c < 4; ++c) {
            const glm::vec3& p = positions[static_cast<size_t>(face[c])];
            quad[c] = pattern;
            quad[c].position = p;
            if (outer || !grid.ramp) continue;
            const float r = std::min(1.0f, glm::length(2.0f * (p - grid.centre) / grid.span));
            quad[c].color = ColorIn0 + (ColorIn1 - ColorIn0) * r;
        }
        display.AddQuad(quad[0], quad[1], quad[2], quad[3]);
    }
}
