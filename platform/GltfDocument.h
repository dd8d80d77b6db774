#pragma once
// glTF 2.0 models (JSON text or GLB bytes) read into plain records, for the
// 3D model loader. The parsing library stays behind this file.
//
//   platform::GltfDocument document;
//   auto read = [](const std::string& path, std::vector<uint8_t>& bytes) { return archive.Read(path, bytes); };
//   if (document.Load(bytes, size, "mesh", read)) {
//       for (const std::string& line : document.problems) log(line);   // what was dropped, one line each
//       const GltfDocument::Accessor& a = document.accessors[p.position];   // ByteSpan() bytes at a.data
//   }
//
// External files (buffers, images named by URI) are asked of `read` under the
// model's folder only: `read` gets "<folder>/<uri>"; other forms of the path
// are answered "missing", and nothing is ever written. A missing buffer file,
// indices without a buffer view (compressed meshes) or text nesting past
// kMaxNesting levels fails the load. Image bytes are not decoded: an image
// stored in a buffer view points at its bytes there; an image named by URI
// (data or file) has none.
//
// An accessor without a buffer view holds zeros; a sparse accessor holds its
// base elements with the sparse values written over them at the sparse
// indices. Both are packed (stride = element size) into memory of the
// document's own, at most kMaxExpandedBytes in all.
//
// Everything kept is checked: a record that names a record that does not
// exist gets -1 instead, an accessor whose elements do not lie inside its
// view and buffer gets no data, nor does one whose sparse block breaks the
// rules (a count of 1 to the accessor's, indices of unsigned integers that
// rise and stay below the count, indices and values inside their views),
// a primitive whose positions are unusable or
// whose indices are not unsigned integers below its vertex count is left out
// of its mesh. Each such repair adds one line to `problems`. Records that
// pass point into memory the document owns: they live until the next Load or
// the document's end. Nothing here throws.
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// glTF component types (the GL codes of the same types).
enum GltfComponent : int {
    GltfComponent_Byte = 5120,
    GltfComponent_UnsignedByte = 5121,
    GltfComponent_Short = 5122,
    GltfComponent_UnsignedShort = 5123,
    GltfComponent_UnsignedInt = 5125,
    GltfComponent_Float = 5126,
};

// Animation target paths; the numbers are stored in animation channels.
enum GltfPath : int { GltfPath_Translation = 1, GltfPath_Rotation = 2, GltfPath_Scale = 3, GltfPath_Weights = 4 };
enum GltfInterpolation : int { GltfInterpolation_Linear = 0, GltfInterpolation_Step = 1, GltfInterpolation_CubicSpline = 2 };
enum GltfLightType : int { GltfLightType_Directional = 0, GltfLightType_Point = 1, GltfLightType_Spot = 2 };
enum GltfAlphaMode : int { GltfAlphaMode_Opaque = 0, GltfAlphaMode_Mask = 1, GltfAlphaMode_Blend = 2 };

class GltfDocument {
public:
    static constexpr int kMaxNesting = 64; // arrays and objects inside each other in the text
    // What the accessors that the document packs itself (sparse ones, those
    // without a view) may take together: a view limits nothing else.
    static constexpr size_t kMaxExpandedBytes = size_t{64} << 20;

    // Reads a whole external file; false when there is none.
    using FileReader = std::function<bool(const std::string& path, std::vector<uint8_t>& bytes)>;

    struct Accessor {
        const uint8_t* data = nullptr; // the first element; null when the accessor failed its checks
        size_t count = 0;
        size_t stride = 0;             // bytes from one element to the next
        int componentType = 0;         // GltfComponent
        int componentCount = 0;        // 1 (SCALAR), 2, 3, 4 (VEC4, MAT2), 9 (MAT3), 16 (MAT4)
        bool normalized = false;
        std::vector<float> min, max;   // componentCount values each, or empty

        size_t ElementSize() const;
        // (count - 1) x stride + element size: every byte a reader of the elements touches.
        size_t ByteSpan() const;
        // Component i of element e, converted to float (normalized integers to 0..1 / -1..1).
        float Read(size_t element, int component) const;
    };

    // Accessor indices, -1 when absent. Of the numbered sets only set 0 is kept.
    struct Primitive {
        int position = -1, normal = -1, tangent = -1, texcoord = -1, color = -1, joints = -1, weights = -1;
        int indices = -1;  // -1: drawn without indices
        int material = -1;
        int mode = 4;      // GL_POINTS (0) .. GL_TRIANGLE_FAN (6); triangles when the file names none
    };

    struct Mesh {
        std::string name;
        std::vector<Primitive> primitives; // the usable ones, in file order
    };

    struct Node {
        std::string name;
        std::vector<int> children;
        int mesh = -1, skin = -1, light = -1;
        bool hasMatrix = false;
        glm::mat4 matrix{1.0f};            // when hasMatrix
        bool hasTranslation = false, hasRotation = false, hasScale = false;
        glm::vec3 translation{0.0f};
        glm::vec4 rotation{0.0f, 0.0f, 0.0f, 1.0f}; // quaternion x, y, z, w
        glm::vec3 scale{1.0f};
    };

    struct Skin {
        std::string name;
        std::vector<int> joints;           // node indices
        int skeleton = -1;
        int inverseBindMatrices = -1;      // a float MAT4 accessor
    };

    struct AnimationSampler {
        int input = -1;  // a float SCALAR accessor of key times; -1: unusable
        int output = -1; // a float accessor of values; -1: unusable
        int interpolation = GltfInterpolation_Linear;
    };
    struct AnimationChannel {
        int sampler = 0;
        int node = 0;
        int path = GltfPath_Translation;
    };
    struct Animation {
        std::string name;
        std::vector<AnimationSampler> samplers;
        std::vector<AnimationChannel> channels; // the ones naming a sampler, a node and a known path
    };

    struct Light {
        std::string name;
        int type = GltfLightType_Directional; // a type the reader does not know reads as directional
        glm::vec3 color{1.0f};
        float intensity = 1.0f;
        float range = 0.0f;          // 0: unlimited
        float innerConeAngle = 0.0f; // radians
        float outerConeAngle = 0.7853982f;
    };

    struct Material {
        std::string name;
        int alphaMode = GltfAlphaMode_Opaque;
        float alphaCutoff = 0.5f;
        bool doubleSided = false;
        bool hasMetallicRoughness = false; // the material gave metallic-roughness data
        glm::vec4 baseColorFactor{1.0f};
        float metallicFactor = 1.0f;
        float roughnessFactor = 1.0f;
        glm::vec3 emissiveFactor{0.0f};
        bool hasEmissiveStrength = false;
        float emissiveStrength = 1.0f;
        // Texture indices, -1 for none.
        int baseColorTexture = -1, metallicRoughnessTexture = -1, normalTexture = -1, occlusionTexture = -1,
            emissiveTexture = -1;
    };

    struct Texture {
        std::string name;
        int image = -1;   // -1: the texture names no usable image
        int sampler = -1; // -1: default sampling
    };

    // GL codes as the file gives them; -1 where it gives none.
    struct Sampler {
        int minFilter = -1, magFilter = -1;
        int wrapS = 10497, wrapT = 10497; // GL_REPEAT
    };

    struct Image {
        std::string name;
        std::string mimeType;
        std::string uri;
        const uint8_t* bytes = nullptr; // the encoded picture in its buffer view; null when not stored in one
        size_t size = 0;
    };

    struct Scene {
        std::string name;
        std::vector<int> nodes;
    };

    GltfDocument();
    ~GltfDocument();
    GltfDocument(const GltfDocument&) = delete;
    GltfDocument& operator=(const GltfDocument&) = delete;
    // The parsed file moves with the records, which keep pointing into it.
    GltfDocument(GltfDocument&&) noexcept;
    GltfDocument& operator=(GltfDocument&&) noexcept;

    // Reads GLB bytes (they begin with "glTF") or JSON text; `folder` is the
    // model's folder for external files ("" for the top). False, with the
    // reason in `problems`, when nothing usable was read; the records are
    // then empty.
    bool Load(const uint8_t* bytes, size_t size, const std::string& folder, const FileReader& read);
    void Clear();

    // The deepest nesting of arrays and objects in JSON text (strings skipped).
    static int NestingDepth(const char* text, size_t length);

    std::vector<Accessor> accessors;
    std::vector<Mesh> meshes;
    std::vector<Node> nodes;
    std::vector<Skin> skins;
    std::vector<Animation> animations;
    std::vector<Light> lights;
    std::vector<Material> materials;
    std::vector<Texture> textures;
    std::vector<Sampler> samplers;
    std::vector<Image> images;
    std::vector<Scene> scenes;
    int defaultScene = -1; // -1: the file names none (or one that does not exist)
    std::vector<std::string> problems;

private:
    // The records from the parsed file, checked (GltfDocumentRecords.cpp).
    void FillRecords();

    struct Source; // the parsed file, which the records point into
    std::unique_ptr<Source> source;
};

} // namespace platform
