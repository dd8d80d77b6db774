// glTF documents read from the test archive: real files of other tools
// (assimp/...), external buffers through the reader, the container and
// nesting checks, components read as floats, and sparse accessors.
#include "platform/GltfDocument.h"

#include "nimbar/core/FileSystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

using platform::GltfDocument;

namespace {

// The reader handed to `Load` for external files. It returns false when the archive cannot supply
// the path, which the document has to take as a failed load.
bool ReadFromArchive(const std::string& path, std::vector<uint8_t>& bytes) {
    return FileSystem::Get().ReadFileToVector(path, bytes);
}

// A failed read marks the test as failed but does not stop it, so the caller carries on with
// whatever the vector holds.
std::vector<uint8_t> FileBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(FileSystem::Get().ReadFileToVector(path, bytes)) << path;
    return bytes;
}

// "a/b/c.gltf" gives "a/b". A path without a slash comes back whole, because `substr` then gets
// `npos` as its length, so callers pass paths that have a folder.
std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

// The file's own folder is passed along so that buffers it names are looked up beside it. The
// bytes read here are gone once this returns, while tests go on to read pictures and accessors, so
// the document must not depend on the caller's buffer.
bool LoadFile(GltfDocument& document, const std::string& path,
              const GltfDocument::FileReader& read = &ReadFromArchive) {
    const std::vector<uint8_t> bytes = FileBytes(path);
    return document.Load(bytes.data(), bytes.size(), FolderOf(path), read);
}

// For JSON written in the test itself. The folder is empty, as these texts name no external files.
bool LoadText(GltfDocument& document, const std::string& text) {
    return document.Load(reinterpret_cast<const uint8_t*>(text.data()), text.size(), "", &ReadFromArchive);
}

// Looks for a part of a line, so a test need not repeat the whole message.
bool HasProblem(const GltfDocument& document, const std::string& part) {
    for (const std::string& line : document.problems)
        if (line.find(part) != std::string::npos) return true;
    return false;
}

constexpr const char* kBoxTextured = "assimp/BoxTextured-glTF-Binary/BoxTextured.glb";
constexpr const char* kMorphCube = "assimp/AnimatedMorphCube-glTF/AnimatedMorphCube.gltf";

} // namespace

TEST(GltfDocument, ReadsTheRealFilesOfOtherTools) {
    struct Case {
        const char* path;
        size_t meshes, nodes, images, skins, animations;
        // -1 stands for no default: simple_skin has one scene but does not name it as the default,
        // and the document does not choose it by itself.
        int defaultScene;
    };
    for (const Case& c : std::initializer_list<Case>{
             {kBoxTextured, 1, 2, 1, 0, 0, 0},
             {"assimp/2CylinderEngine-glTF-Binary/2CylinderEngine.glb", 29, 82, 0, 0, 0, 0},
             {"assimp/simple_skin/simple_skin.gltf", 1, 3, 0, 1, 1, -1},
             {kMorphCube, 1, 1, 0, 0, 1, 0}}) {
        SCOPED_TRACE(c.path);
        GltfDocument document;
        ASSERT_TRUE(LoadFile(document, c.path));
        EXPECT_EQ(document.meshes.size(), c.meshes);
        EXPECT_EQ(document.nodes.size(), c.nodes);
        EXPECT_EQ(document.images.size(), c.images);
        EXPECT_EQ(document.skins.size(), c.skins);
        EXPECT_EQ(document.animations.size(), c.animations);
        EXPECT_EQ(document.defaultScene, c.defaultScene);
        EXPECT_EQ(document.scenes.size(), 1u);
        // The streamed message is evaluated only when the check fails, so `front()` is not called
        // on an empty list.
        EXPECT_TRUE(document.problems.empty()) << document.problems.front();
    }
}

TEST(GltfDocument, LeavesAPictureUndecodedInItsViewWithItsSampler) {
    GltfDocument document;
    ASSERT_TRUE(LoadFile(document, kBoxTextured));
    ASSERT_EQ(document.images.size(), 1u);
    const GltfDocument::Image& image = document.images[0];
    EXPECT_EQ(image.name, "");
    EXPECT_EQ(image.mimeType, "image/png");
    ASSERT_NE(image.bytes, nullptr);
    EXPECT_EQ(image.size, 2433u);
    // The first bytes are still the PNG signature, so the picture is the file as stored and not
    // decoded pixels.
    EXPECT_EQ(std::memcmp(image.bytes, "\x89PNG", 4), 0);
    ASSERT_EQ(document.textures.size(), 1u);
    EXPECT_EQ(document.textures[0].image, 0);
    // Textures refer to images and samplers by index into the document's lists. The check is fatal
    // because the index is used right below.
    ASSERT_EQ(document.textures[0].sampler, 0);
    const GltfDocument::Sampler& sampler = document.samplers[0];
    EXPECT_EQ(sampler.minFilter, 9986); // GL_NEAREST_MIPMAP_LINEAR
    EXPECT_EQ(sampler.magFilter, 9729); // GL_LINEAR
    EXPECT_EQ(sampler.wrapS, 10497);    // GL_REPEAT
    EXPECT_EQ(sampler.wrapT, 10497);
    const GltfDocument::Material& material = document.materials[0];
    EXPECT_EQ(material.name, "Texture");
    EXPECT_TRUE(material.hasMetallicRoughness);
    EXPECT_EQ(material.baseColorTexture, 0);
    // glTF's default for this factor is 1, so a 0 must have been read from the file.
    EXPECT_EQ(material.metallicFactor, 0.0f);
    EXPECT_EQ(material.roughnessFactor, 1.0f);
}

TEST(GltfDocument, AsksTheReaderForExternalFilesUnderTheModelsFolderOnly) {
    std::vector<std::string> asked;
    // Notes each path before passing it on, so the test sees what was asked for even when the read
    // fails.
    const auto recording = [&](const std::string& path, std::vector<uint8_t>& bytes) {
        asked.push_back(path);
        return ReadFromArchive(path, bytes);
    };
    GltfDocument document;
    ASSERT_TRUE(LoadFile(document, kMorphCube, recording));
    // Without this the loop below would pass on an empty list and prove nothing.
    ASSERT_FALSE(asked.empty());
    for (const std::string& path : asked) EXPECT_EQ(path, "assimp/AnimatedMorphCube-glTF/AnimatedMorphCube.bin");
    // A primitive names its positions by index into `accessors`. Their data can be there only if
    // the external file was read and attached.
    const GltfDocument::Accessor& positions = document.accessors[static_cast<size_t>(document.meshes[0].primitives[0].position)];
    EXPECT_NE(positions.data, nullptr) << "the positions lie in the external buffer";

    // From another folder the buffer is not there: the bare name is not looked up at the top.
    asked.clear();
    const std::vector<uint8_t> bytes = FileBytes(kMorphCube);
    // The buffer is now looked for under "elsewhere/", where the archive has none. The same
    // document is used again on purpose: the meshes of the first load must not outlast a failed
    // second one.
    EXPECT_FALSE(document.Load(bytes.data(), bytes.size(), "elsewhere", recording));
    // `rfind` with position 0 can match only at the start, so this asks whether the path begins
    // with the folder.
    for (const std::string& path : asked) EXPECT_EQ(path.rfind("elsewhere/", 0), 0u) << path;
    EXPECT_TRUE(document.meshes.empty());
}

TEST(GltfDocument, FailsOnAMissingBufferFileOrACompressedMesh) {
    // One model names a buffer file that is absent, the other holds Draco-compressed meshes. Both
    // must fail with a reason and leave no half-read contents behind.
    for (const char* path : {"assimp/MissingBin/BoxTextured.gltf", "assimp/draco/2CylinderEngine.gltf"}) {
        SCOPED_TRACE(path);
        GltfDocument document;
        EXPECT_FALSE(LoadFile(document, path));
        EXPECT_FALSE(document.problems.empty());
        EXPECT_TRUE(document.accessors.empty());
        EXPECT_TRUE(document.meshes.empty());
    }
}

TEST(GltfDocument, MeasuresNestingOutsideStrings) {
    struct Case {
        const char* text;
        int depth;
    };
    // The third text reaches 4 through the object, its array, the object in that array and the
    // empty array within. Brackets inside strings do not count, and an escaped quote does not end
    // a string. Closing brackets with nothing open do not take the depth below 0, or the last text
    // would not give 1.
    for (const Case& c : std::initializer_list<Case>{{"", 0},
                                                     {"{}", 1},
                                                     {"{\"a\": [[1], {\"b\": []}]}", 4},
                                                     {"\"[[[[\"", 0},
                                                     {"[\"\\\"[[\", 1]", 1},
                                                     {"]]]][", 1}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(GltfDocument::NestingDepth(c.text, std::strlen(c.text)), c.depth);
    }
}

TEST(GltfDocument, RefusesTextNestedPastTheBoundBeforeParsing) {
    // The top object and "extras" around `levels` - 2 more arrays.
    const auto nested = [](int levels) {
        // The outer object is one level, so `levels` - 1 arrays make up the rest: nested(3) holds
        // "[[]]" and is three deep.
        return R"({"asset": {"version": "2.0"}, "extras": )" + std::string(static_cast<size_t>(levels - 1), '[') +
               std::string(static_cast<size_t>(levels - 1), ']') + "}";
    };
    GltfDocument document;
    EXPECT_TRUE(LoadText(document, nested(GltfDocument::kMaxNesting)));
    // One level past the bound shows where it lies; 20000 shows that far deeper text is refused in
    // the same way.
    for (int levels : {GltfDocument::kMaxNesting + 1, 20000}) {
        SCOPED_TRACE(levels);
        EXPECT_FALSE(LoadText(document, nested(levels)));
        EXPECT_TRUE(HasProblem(document, "nested deeper than 64 levels"));
    }
}

TEST(GltfDocument, EveryPrefixOfAGlbFileFailsAndTheWholeFileLoads) {
    const std::vector<uint8_t> bytes = FileBytes(kBoxTextured);
    GltfDocument document;
    for (size_t length = 0; length < bytes.size(); ++length) {
        // As cut, and with the header's length saying the cut length.
        std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
        // The second pass patches the same bytes, so the untouched cut has to be tried first. With
        // the length corrected, the header no longer gives the cut away and the chunks themselves
        // must be checked.
        for (bool claimed : {false, true}) {
            // A GLB header is 12 bytes long with the total length in bytes 8 to 11; a shorter cut
            // has no complete length to change.
            if (claimed && length >= 12) {
                const uint32_t total = static_cast<uint32_t>(length);
                std::memcpy(prefix.data() + 8, &total, 4);
            }
            ASSERT_FALSE(document.Load(prefix.data(), prefix.size(), "", &ReadFromArchive)) << length;
            ASSERT_FALSE(document.problems.empty()) << length;
        }
    }
    EXPECT_TRUE(document.Load(bytes.data(), bytes.size(), "", &ReadFromArchive));
}

TEST(GltfDocument, ReadsComponentsOfEveryTypeAsFloats) {
    struct Case {
        int componentType;
        bool normalized;
        std::vector<uint8_t> bytes; // one component, little-endian
        float value;
    };
    // Normalized integers are divided by their type's largest value, and signed ones are held at
    // -1: the byte 0x80 is -128, and -128/127 would fall just below. Multi-byte values start with
    // the low byte, so 0x34, 0x12 reads as 0x1234, which is 4660.
    for (const Case& c : std::initializer_list<Case>{
             {platform::GltfComponent_UnsignedByte, true, {255}, 1.0f},
             {platform::GltfComponent_UnsignedByte, false, {200}, 200.0f},
             {platform::GltfComponent_Byte, true, {0x80}, -1.0f},
             {platform::GltfComponent_Byte, true, {0x7F}, 1.0f},
             {platform::GltfComponent_UnsignedShort, true, {0xFF, 0xFF}, 1.0f},
             {platform::GltfComponent_UnsignedShort, false, {0x34, 0x12}, 4660.0f},
             {platform::GltfComponent_Short, true, {0x00, 0x80}, -1.0f},
             {platform::GltfComponent_UnsignedInt, false, {1, 0, 1, 0}, 65537.0f},
             {platform::GltfComponent_Float, false, {0x00, 0x00, 0xC0, 0x3F}, 1.5f}}) {
        SCOPED_TRACE(c.componentType);
        // Two elements a stride of 8 apart: the value is the second's first component.
        std::vector<uint8_t> data(16, 0);
        std::memcpy(data.data() + 8, c.bytes.data(), c.bytes.size());
        GltfDocument::Accessor a;
        a.data = data.data();
        a.count = 2;
        a.stride = 8;
        a.componentType = c.componentType;
        a.componentCount = 1;
        a.normalized = c.normalized;
        EXPECT_FLOAT_EQ(a.Read(1, 0), c.value);
        // The span ends with the last element and not with a full stride: a float gives 8 + 4 = 12
        // bytes of the 16.
        EXPECT_EQ(a.ByteSpan(), 8 + c.bytes.size());
    }
}

TEST(GltfDocument, SparseBlocksReplaceTheirElementsOverABaseOrOverZeros) {
    GltfDocument document;
    ASSERT_TRUE(LoadFile(document, "gltf/sparse-index-types.glb"));
    EXPECT_TRUE(document.problems.empty()) << document.problems.front();
    struct Case {
        const char* what;
        std::vector<float> elements; // every component, element after element
    };
    // The first three accessors differ only in the type of their sparse indices and so must give
    // the same elements. The fourth has no base, so elements that are not replaced stay 0.
    const Case cases[] = {{"indices of unsigned bytes", {10, -1, 12, 13, -4, 15}},
                          {"indices of unsigned shorts", {10, -1, 12, 13, -4, 15}},
                          {"indices of unsigned ints", {10, -1, 12, 13, -4, 15}},
                          {"no view: zeros", {7, 0, 0, 0, 0, 9}},
                          {"a base of stride 16", {3, 4, -5, -6, 11, 12}}};
    // Cases and accessors are paired by position, so the counts must agree before the loop.
    ASSERT_EQ(document.accessors.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        const GltfDocument::Accessor& a = document.accessors[i];
        ASSERT_NE(a.data, nullptr);
        // Holds for the base of stride 16 too: a sparse accessor is expanded into a block of its
        // own, without the gaps of its source.
        EXPECT_EQ(a.stride, a.ElementSize()) << "packed";
        std::vector<float> got;
        for (size_t e = 0; e < a.count; ++e)
            for (int c = 0; c < a.componentCount; ++c) got.push_back(a.Read(e, c));
        EXPECT_EQ(got, cases[i].elements);
    }
}

TEST(GltfDocument, ABlockOfZerosPastTheExpansionBoundIsRefused) {
    // Accessors without a buffer view stand for zeros, which take memory although the file holds
    // none. Four VEC4 of floats need 4 * 16 = 64 bytes; a billion MAT4 of 64 bytes each would need
    // 64 billion.
    const std::string text = R"({"asset": {"version": "2.0"}, "accessors": [
        {"componentType": 5126, "type": "VEC4", "count": 4},
        {"componentType": 5126, "type": "MAT4", "count": 1000000000}]})";
    GltfDocument document;
    // The load as a whole succeeds. Only the oversized accessor is left without data, so `data`
    // has to be checked before reading elements.
    ASSERT_TRUE(LoadText(document, text));
    ASSERT_NE(document.accessors[0].data, nullptr) << "64 bytes of zeros";
    // The last component of the last element, right at the end of the 64 bytes.
    EXPECT_EQ(document.accessors[0].Read(3, 3), 0.0f);
    EXPECT_EQ(document.accessors[1].data, nullptr);
    EXPECT_TRUE(HasProblem(document, "accessor 1: 1000000000 elements of 64 bytes to expand, past the 67108864 bytes"))
        << document.problems.front();
}
