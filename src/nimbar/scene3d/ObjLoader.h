#pragma once
// Wavefront OBJ models with their MTL material libraries, read into meshes
// whose faces stay polygons, with vertices already in the vector display's
// format (the caller's colour and line thickness), and drawn as polygon fans
// on a vector display.
//
//   ObjLoader model;                                         // owned by the effect that draws it
//   model.LoadFile("meshes/scene.obj", {1, 1, 1}, 1.0f);     // "mtllib" libraries from the OBJ's folder
//   model.DrawPolygons();                                    // each frame: the current buffer's display 0
//
// The readers work on bytes: LoadText takes the OBJ text and a reader for the
// files its "mtllib" lines name, LoadMaterialText the MTL text; LoadFile and
// LoadMaterials read through the file system. Understood: "v", "vt", "vn",
// "f", "usemtl", "mtllib" and lines starting with "g" or "o" in OBJ text;
// "newmtl", "Ka", "Kd", "Ks", "Ns", "Ni", "d", "illum" and the texture maps in
// MTL text. Other lines are ignored. Numbers are read without the locale and
// never throw: a missing number, or a piece not starting with one, reads 0; a
// float beyond its range the largest finite float of its sign. A face naming
// an entry the file does not have (index 0, past the entries read so far, or
// beyond int) is skipped whole, with one log line per load.
//
// A load replaces the meshes, corners and indices and appends the materials
// (earlier loads' stay, and name look-ups find the first). A load reads each
// library once, however often and however spelled its "mtllib" lines name
// it; the materials stop at kMaxMaterials, with one log line for a library
// that brought more. Colour and thickness are copied into the display
// vertices at load time. Main thread only.
#include "nimbar/vector/vectordisplay/VectorVertex.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class RenderBufferDisplay;
class VectorDisplay;

// One face corner.
struct ObjVertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f};
    glm::vec2 uv{0.0f};
};
static_assert(sizeof(ObjVertex) == 32);

struct ObjMaterial {
    std::string name;
    glm::vec3 Ka{0.0f};
    glm::vec3 Kd{0.0f};
    glm::vec3 Ks{0.0f};
    float Ns = 0.0f;
    float Ni = 0.0f;
    float d = 0.0f;
    int32_t illum = 0;
    std::string map_Ka, map_Kd, map_Ks, map_Ns, map_d, map_bump;
};

// Polygon lists ("counted polygons") hold, per face, its corner count n (3 or
// more) followed by n indices; a face's indices are consecutive.
struct ObjMesh {
    std::string name;
    std::vector<ObjVertex> corners;
    std::vector<VectorVertex> displayVertices; // one per corner, in the same order
    std::vector<uint32_t> indices;              // counted polygons over corners and display vertices
    ObjMaterial material;                       // a copy; empty when its name found none
};

class ObjLoader {
public:
    // Materials kept at most, over every load: far above what artwork
    // names, and a bound for libraries that would grow the array without one.
    static constexpr size_t kMaxMaterials = 65536;

    // The bytes of a library file; empty when it cannot be read. They stay
    // where they are for the whole load: a load reads the bytes at one
    // address once.
    using FileReader = std::function<std::string_view(const std::string& path)>;
    // The display a mesh is drawn on; null skips the mesh.
    using DisplaySource = std::function<RenderBufferDisplay*()>;

    // Colour and thickness are kept even when the load then fails. False,
    // changing nothing else, for a path not ending in ".obj" or a file without
    // bytes; false too for text without any face corner (then emptied).
    bool LoadFile(const std::string& path, const glm::vec3& color, float thickness);
    // The same with the OBJ file's bytes given, its "mtllib" libraries read by
    // `readLibrary` from `path`'s folder.
    bool LoadText(std::string_view bytes, const std::string& path, const glm::vec3& color, float thickness,
                  const FileReader& readLibrary);
    // Appends the materials of an MTL file; false for a path not ending in
    // ".mtl" or a file without bytes.
    bool LoadMaterials(const std::string& path);
    bool LoadMaterials(const std::string& path, const FileReader& read);
    // Appends the materials of MTL text (one even without "newmtl"), up to kMaxMaterials.
    void LoadMaterialText(std::string_view bytes);

    // Every mesh's polygons as fans around their first corner, inner edges
    // hidden: on display 0 of the current render buffer (created on first
    // access, asked for once per mesh), on the display `source` gives per
    // mesh, or on `display`.
    void DrawPolygons() const;
    void DrawPolygons(const DisplaySource& source) const;
    void DrawPolygons(VectorDisplay& display) const;

    // Text routines of both readers.
    // The first run of characters other than space and tab; empty for a blank line.
    static std::string_view LeadingKeyword(std::string_view line);
    // What follows the first word and the blanks after it, without trailing blanks.
    static std::string_view LineArguments(std::string_view line);
    // The pieces between separators: an empty piece between two adjacent
    // separators and before a leading one, none after a trailing one, none for an empty text.
    static std::vector<std::string_view> SplitAt(std::string_view text, char separator);
    // Each line of the text (up to its first zero byte) without its leading
    // and trailing blanks; CR, LF and runs of them end lines, so empty lines vanish.
    static void ForEachLine(std::string_view bytes, const std::function<void(std::string_view line)>& visit);
    // Numbers read from the start of a piece (blanks and one '+' skipped).
    static float ReadFloat(std::string_view piece);
    // 0 also for a number beyond int.
    static int32_t ReadInt(std::string_view piece);

    std::vector<ObjMesh> meshes;
    std::vector<ObjVertex> corners;  // every face corner of the file, in reading order
    std::vector<uint32_t> indices;   // counted polygons over `corners`
    std::vector<ObjMaterial> materials;
    glm::vec3 color{0.0f};
    float thickness = 0.0f;

private:
    void DrawMesh(VectorDisplay& display, const ObjMesh& mesh) const;
};
