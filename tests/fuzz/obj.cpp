// OBJ text through the OBJ reader, every "mtllib" library answered by the
// input itself read as MTL text (once: the same bytes each time); then the
// input read alone as MTL text, materials never past their limit; then
// the meshes drawn onto a display handed in (no GL). Every counted polygon
// has at least three corners, consecutive and within its corners; each
// mesh's display vertices are its corners' positions in the given colour
// and thickness; a mesh's material is one the libraries gave; each polygon
// becomes its fan's triangles, corners taken from its own mesh.
#include "FuzzSupport.h"
#include "nimbar/scene3d/ObjLoader.h"
#include "nimbar/vector/vectordisplay/VectorDisplay.h"

#include <algorithm>
#include <cstring>

namespace {

const glm::vec3 kColor{0.25f, 0.5f, 0.75f};
constexpr float kThickness = 0.125f;

bool SameBits(const glm::vec3& a, const glm::vec3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Counted polygons over `count` corners; returns the triangles their fans make.
size_t CheckPolygons(const std::vector<uint32_t>& list, size_t count) {
    size_t triangles = 0;
    for (size_t k = 0; k < list.size(); k += list[k] + 1) {
        const uint32_t n = list[k];
        FUZZ_CHECK(n >= 3 && k + n < list.size());
        for (uint32_t i = 0; i < n; ++i) {
            FUZZ_CHECK(list[k + 1 + i] < count);
            FUZZ_CHECK(list[k + 1 + i] == list[k + 1] + i);
        }
        triangles += n - 2;
    }
    return triangles;
}

size_t CheckMesh(const ObjLoader& loader, const ObjMesh& mesh) {
    FUZZ_CHECK(!mesh.indices.empty() && !mesh.corners.empty());
    FUZZ_CHECK(mesh.displayVertices.size() == mesh.corners.size());
    for (size_t i = 0; i < mesh.corners.size(); ++i) {
        const VectorVertex& v = mesh.displayVertices[i];
        FUZZ_CHECK(SameBits(v.position, mesh.corners[i].position));
        FUZZ_CHECK(v.color == kColor && v.thickness == kThickness && v.flags == 0);
    }
    if (!mesh.material.name.empty())
        FUZZ_CHECK(std::any_of(loader.materials.begin(), loader.materials.end(),
                               [&mesh](const ObjMaterial& m) { return m.name == mesh.material.name; }));
    return CheckPolygons(mesh.indices, mesh.corners.size());
}

// Each triangle's corners are display vertices of one mesh.
void CheckDrawn(const ObjLoader& loader, const VectorDisplay& display, size_t triangles) {
    FUZZ_CHECK(static_cast<size_t>(display.drawList.triangles.count) == triangles);
    const VectorTriangle* t = display.drawList.triangles.begin();
    for (const ObjMesh& mesh : loader.meshes)
        for (size_t k = 0; k < mesh.indices.size(); k += mesh.indices[k] + 1)
            for (uint32_t i = 2; i < mesh.indices[k]; ++i, ++t) {
                const auto& corner = [&](uint32_t c) { return mesh.displayVertices[mesh.indices[k + 1 + c]].position; };
                FUZZ_CHECK(SameBits(t->v[0].position, corner(0)));
                FUZZ_CHECK(SameBits(t->v[1].position, corner(i - 1)));
                FUZZ_CHECK(SameBits(t->v[2].position, corner(i)));
            }
}

} // namespace

void fuzz::Setup() {}

void fuzz::Run(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    ObjLoader loader;
    const bool loaded =
        loader.LoadText(input, "models/fuzz.obj", kColor, kThickness, [input](const std::string&) { return input; });
    FUZZ_CHECK(loaded == (!loader.corners.empty() || !loader.meshes.empty() || !loader.indices.empty()));
    CheckPolygons(loader.indices, loader.corners.size());
    size_t triangles = 0, meshCorners = 0;
    for (const ObjMesh& mesh : loader.meshes) {
        triangles += CheckMesh(loader, mesh);
        meshCorners += mesh.corners.size();
    }
    FUZZ_CHECK(meshCorners <= loader.corners.size());

    const size_t materials = loader.materials.size();
    FUZZ_CHECK(materials <= ObjLoader::kMaxMaterials);
    loader.LoadMaterialText(input);
    FUZZ_CHECK(loader.materials.size() > materials || materials == ObjLoader::kMaxMaterials);
    FUZZ_CHECK(loader.materials.size() <= ObjLoader::kMaxMaterials);

    VectorDisplay display;
    display.drawList.Allocate(VectorDisplay::kInitialListCapacity);
    loader.DrawPolygons(display);
    CheckDrawn(loader, display, triangles);
}
