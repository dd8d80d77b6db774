#include "nimbar/scene3d/ObjLoader.h"

#include "nimbar/core/FileSystem.h"
#include "nimbar/core/Log.h"
#include "nimbar/core/StringHelpers.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/vector/display/DisplayBase.h"
#include "nimbar/vector/vectordisplay/VectorDisplay.h"

#include <algorithm>
#include <array>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr const char* kObjExtension = ".obj"; // exactly: the case counts

// The kinds of face corner, by the pieces of "p", "p/t", "p//n" and "p/t/n".
enum CornerKind { CornerKind_None = 0, CornerKind_Position, CornerKind_Texture, CornerKind_Normal, CornerKind_Full };

// The entry an OBJ index names among `count` read so far: 1-based from the
// start, or counted back from the end when negative; none for 0 or beyond.
std::optional<size_t> EntryIndex(int32_t index, size_t count) {
    const auto n = static_cast<int64_t>(count);
    const int64_t at = index > 0 ? int64_t{index} - 1 : n + index;
    if (index == 0 || at < 0 || at >= n) return std::nullopt;
    return static_cast<size_t>(at);
}

// The first N pieces as numbers; missing ones read 0, further ones are ignored.
template <int N>
glm::vec<N, float> ReadVector(const std::vector<std::string_view>& pieces) {
    glm::vec<N, float> v(0.0f);
    for (int i = 0; i < N && static_cast<size_t>(i) < pieces.size(); ++i)
        v[i] = ObjLoader::ReadFloat(pieces[static_cast<size_t>(i)]);
    return v;
}

std::vector<std::string_view> NonEmpty(std::vector<std::string_view> pieces) {
    pieces.erase(std::remove(pieces.begin(), pieces.end(), std::string_view{}), pieces.end());
    return pieces;
}

// The state of one OBJ read: the entries so far, the mesh being collected,
// and the material names of the "usemtl" lines.
class ObjReading {
public:
    ObjReading(ObjLoader& loader_, const std::string& path_, const ObjLoader::FileReader& readLibrary_)
        : loader(loader_), path(path_), readLibrary(readLibrary_) {}

    void Line(std::string_view line);
    void Finish();

private:
    void Group(std::string_view line);
    void Face(std::string_view arguments);
    // The face's corners; none when one names an entry the file does not have.
    std::optional<std::vector<ObjVertex>> ParseFaceCorners(std::string_view arguments);
    bool ReadCorner(const std::vector<std::string_view>& parts, CornerKind kind, ObjVertex& corner) const;
    void UseMaterial(std::string_view arguments);
    void Library(std::string_view arguments);
    bool HasMesh() const { return !polygons.empty() && !meshCorners.empty(); }
    void BuildMesh(std::string name);
    void AssignMaterials();

    ObjLoader& loader;
    const std::string& path;
    const ObjLoader::FileReader& readLibrary;
    std::vector<glm::vec3> positions;
    std::vector<glm::vec2> uvs;
    std::vector<glm::vec3> normals;
    std::vector<ObjVertex> meshCorners;
    std::vector<uint32_t> polygons;
    std::string name;
    std::vector<std::string> materialNames;
    std::unordered_set<std::string> libraryPaths;   // named by "mtllib" lines so far
    std::unordered_set<const char*> libraryBytes;   // the bytes of every library read so far
    bool listening = false;
    int skippedFaces = 0;
};

void ObjReading::Line(std::string_view line) {
    if (line.front() == 'g' || line.front() == 'o') return Group(line);
    const std::string_view keyword = ObjLoader::LeadingKeyword(line);
    const std::string_view arguments = ObjLoader::LineArguments(line);
    // "vt" keeps empty pieces: two spaces in a row leave a number out.
    if (keyword == "v")
        positions.push_back(ReadVector<3>(NonEmpty(ObjLoader::SplitAt(arguments, ' '))));
    else if (keyword == "vt")
        uvs.push_back(ReadVector<2>(ObjLoader::SplitAt(arguments, ' ')));
    else if (keyword == "vn")
        normals.push_back(ReadVector<3>(NonEmpty(ObjLoader::SplitAt(arguments, ' '))));
    else if (keyword == "f")
        Face(arguments);
    else if (keyword == "usemtl")
        UseMaterial(arguments);
    else if (keyword == "mtllib")
        Library(arguments);
}

// "g" and "o" lines, and any line starting with either letter.
void ObjReading::Group(std::string_view line) {
    const std::string_view arguments = ObjLoader::LineArguments(line);
    if (!listening) {
        // Corners read before the first group line belong to the mesh it names.
        listening = true;
        name = arguments;
    } else if (HasMesh()) {
        BuildMesh(name);
        name = arguments;
    } else {
        const std::string_view keyword = ObjLoader::LeadingKeyword(line);
        name = keyword == "o" || keyword == "g" ? std::string(arguments) : std::string("unnamed");
    }
}

void ObjReading::Face(std::string_view arguments) {
    const std::optional<std::vector<ObjVertex>> face = ParseFaceCorners(arguments);
    if (!face) {
        ++skippedFaces;
        return;
    }
    const auto n = static_cast<uint32_t>(face->size());
    if (n >= 3) {
        const auto meshBase = static_cast<uint32_t>(meshCorners.size());
        const auto fileBase = static_cast<uint32_t>(loader.corners.size());
        polygons.push_back(n);
        loader.indices.push_back(n);
        for (uint32_t i = 0; i < n; ++i) {
            polygons.push_back(meshBase + i);
            loader.indices.push_back(fileBase + i);
        }
    }
    meshCorners.insert(meshCorners.end(), face->begin(), face->end());
    loader.corners.insert(loader.corners.end(), face->begin(), face->end());
}

std::optional<std::vector<ObjVertex>> ObjReading::ParseFaceCorners(std::string_view arguments) {
    std::vector<ObjVertex> face;
    CornerKind kind = CornerKind_None;
    bool derivesNormal = false;
    ObjVertex corner; // one record for the whole line: a normal carries over where a piece has none
    for (std::string_view piece : NonEmpty(ObjLoader::SplitAt(arguments, ' '))) {
        const std::vector<std::string_view> parts = ObjLoader::SplitAt(piece, '/');
        if (parts.size() == 1)
            kind = CornerKind_Position;
        else if (parts.size() == 2)
            kind = CornerKind_Texture;
        else if (parts.size() == 3)
            kind = parts[1].empty() ? CornerKind_Normal : CornerKind_Full;
        // Other forms are read as the piece before them was; before any, they add no corner.
        if (kind == CornerKind_None) continue;
        if (!ReadCorner(parts, kind, corner)) return std::nullopt;
        derivesNormal |= kind == CornerKind_Position || kind == CornerKind_Texture;
        face.push_back(corner);
    }
    if (derivesNormal && face.size() >= 3) {
        const glm::vec3 normal = glm::cross(face[0].position - face[1].position, face[2].position - face[1].position);
        for (ObjVertex& v : face) v.normal = normal;
    }
    return face;
}

// The pieces the kind reads: position from part 1, coordinates from part 2, normal from part 3.
bool ObjReading::ReadCorner(const std::vector<std::string_view>& parts, CornerKind kind, ObjVertex& corner) const {
    const auto entry = [&parts](size_t part, size_t count) {
        return part < parts.size() ? EntryIndex(ObjLoader::ReadInt(parts[part]), count) : std::nullopt;
    };
    const std::optional<size_t> p = entry(0, positions.size());
    if (!p) return false;
    corner.position = positions[*p];
    corner.uv = glm::vec2(0.0f);
    if (kind == CornerKind_Texture || kind == CornerKind_Full) {
        const std::optional<size_t> t = entry(1, uvs.size());
        if (!t) return false;
        corner.uv = uvs[*t];
    }
    if (kind == CornerKind_Normal || kind == CornerKind_Full) {
        const std::optional<size_t> n = entry(2, normals.size());
        if (!n) return false;
        corner.normal = normals[*n];
    }
    return true;
}

void ObjReading::UseMaterial(std::string_view arguments) {
    materialNames.emplace_back(arguments);
    // The faces so far become a mesh of their own; the name stays for the next.
    if (HasMesh()) BuildMesh(name + "_2");
}

// A library is looked for in the OBJ file's folder. It is read once: a path
// named again is not looked up, and bytes already read (the same file under
// another spelling) are not read again. Once the materials are full, no
// library is.
void ObjReading::Library(std::string_view arguments) {
    if (loader.materials.size() >= ObjLoader::kMaxMaterials) return;
    std::string library;
    const std::vector<std::string_view> folders = ObjLoader::SplitAt(path, '/');
    for (size_t i = 0; i + 1 < folders.size(); ++i) library.append(folders[i]).append("/");
    library.append(arguments);
    if (!libraryPaths.insert(library).second) return;
    loader.LoadMaterials(library, [this](const std::string& named) {
        const std::string_view bytes = readLibrary(named);
        return libraryBytes.insert(bytes.data()).second ? bytes : std::string_view{};
    });
}

void ObjReading::BuildMesh(std::string meshName) {
    ObjMesh& mesh = loader.meshes.emplace_back();
    mesh.name = std::move(meshName);
    mesh.corners = std::move(meshCorners);
    mesh.indices = std::move(polygons);
    mesh.displayVertices.reserve(mesh.corners.size());
    for (const ObjVertex& corner : mesh.corners) {
        VectorVertex& v = mesh.displayVertices.emplace_back();
        v.position = corner.position;
        v.color = loader.color;
        v.flags = 0;
        v.thickness = loader.thickness;
    }
    meshCorners.clear();
    polygons.clear();
}

void ObjReading::Finish() {
    if (HasMesh()) BuildMesh(name);
    AssignMaterials();
    if (skippedFaces > 0)
        Log::Get().Print("[ObjLoader] %s: %d faces name entries the file does not have\n", path.c_str(), skippedFaces);
}

// The i-th "usemtl" name goes to the i-th mesh: the first material of that
// name, found in a table (a model of many meshes and materials would take
// their product in look-ups).
void ObjReading::AssignMaterials() {
    const size_t count = std::min(materialNames.size(), loader.meshes.size());
    if (count == 0) return;
    std::unordered_map<std::string_view, const ObjMaterial*> firstOfName;
    for (const ObjMaterial& material : loader.materials) firstOfName.try_emplace(material.name, &material);
    for (size_t i = 0; i < count; ++i) {
        const auto found = firstOfName.find(materialNames[i]);
        if (found != firstOfName.end()) loader.meshes[i].material = *found->second;
    }
}

std::string_view ReadThroughFileSystem(const std::string& path) {
    int length = 0;
    const char* bytes = FileSystem::Get().ReadFile(path, length);
    return bytes && length > 0 ? std::string_view(bytes, static_cast<size_t>(length)) : std::string_view{};
}

} // namespace

bool ObjLoader::LoadFile(const std::string& path, const glm::vec3& color_, float thickness_) {
    color = color_;
    thickness = thickness_;
    if (!EndsWith(path, kObjExtension)) return false;
    return LoadText(ReadThroughFileSystem(path), path, color_, thickness_, &ReadThroughFileSystem);
}

bool ObjLoader::LoadText(std::string_view bytes, const std::string& path, const glm::vec3& color_, float thickness_,
                         const FileReader& readLibrary) {
    color = color_;
    thickness = thickness_;
    if (!EndsWith(path, kObjExtension) || bytes.empty()) return false;
    meshes.clear();
    corners.clear();
    indices.clear();
    ObjReading reading(*this, path, readLibrary);
    ForEachLine(bytes, [&reading](std::string_view line) { reading.Line(line); });
    reading.Finish();
    return !meshes.empty() || !corners.empty() || !indices.empty();
}

bool ObjLoader::LoadMaterials(const std::string& path) { return LoadMaterials(path, &ReadThroughFileSystem); }

void ObjLoader::DrawPolygons() const {
    DrawPolygons([] {
        RenderBuffer& buffer = RenderBuffer::Current ? *RenderBuffer::Current : RenderBuffer::Default;
        return buffer.GetDisplay(DisplayKind_Vector, true);
    });
}

void ObjLoader::DrawPolygons(const DisplaySource& source) const {
    for (const ObjMesh& mesh : meshes)
        if (auto* display = dynamic_cast<VectorDisplay*>(source())) DrawMesh(*display, mesh);
}

void ObjLoader::DrawPolygons(VectorDisplay& display) const {
    for (const ObjMesh& mesh : meshes) DrawMesh(display, mesh);
}

// A polygon whose count runs past the list ends the mesh.
void ObjLoader::DrawMesh(VectorDisplay& display, const ObjMesh& mesh) const {
    const std::vector<uint32_t>& list = mesh.indices;
    std::vector<int> fan;
    for (size_t k = 0; k < list.size();) {
        const size_t n = list[k];
        if (k + n >= list.size()) break;
        fan.assign(list.begin() + static_cast<ptrdiff_t>(k + 1), list.begin() + static_cast<ptrdiff_t>(k + 1 + n));
        display.AddPolygonFan(mesh.displayVertices, fan);
        k += n + 1;
    }
}
