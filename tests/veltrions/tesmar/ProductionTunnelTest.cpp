// The production's tunnel as packed into its archive: the timeline's
// "Tunnel" item draws mesh/Tunnel.glb with its own stage files and the
// model's picture on unit 0, and the model is a tube round the camera's
// axis (the eye at z 100) with a tiling circuit picture, read without GL.
#include "nimbar/core/FileSystem.h"
#include "nimbar/core/JsonRead.h"
#include "nimbar/scene3d/GltfNodeTree.h"
#include "platform/GltfDocument.h"
#include "platform/ImageDecoder.h"
#include "support/TestArchive.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The "FX" object of the timeline's item of that name.
Json::Value TimelineEffect(FileSystem& production, const std::string& name) {
    std::string text;
    EXPECT_TRUE(production.ReadFileToString("seq/_DemoFull_.seq", text));
    Json::Value document;
    EXPECT_TRUE(JsonRead::Parse(text, document));
    for (const Json::Value& track : document["Tracks"])
        for (const Json::Value& item : track["Items"])
            if (item["FX"]["Properties"]["Name"].asString() == name) return item["FX"];
    return {};
}

} // namespace

TEST(ProductionTunnel, TheTunnelItemDrawsTheModelWithItsPictureOnUnitZero) {
    FileSystem production("DataTesmar", ProductionArchivePath());
    const Json::Value fx = TimelineEffect(production, "Tunnel");
    EXPECT_EQ(fx["Class"], "fxShader3d");
    EXPECT_EQ(fx["Properties"]["Shaders/Vertex"], "shader/tesmar/Tunnel.vs");
    EXPECT_EQ(fx["Properties"]["Shaders/Fragment"], "shader/tesmar/Tunnel.fs");
    EXPECT_EQ(fx["Properties"]["DepthBuffer"], true);
    EXPECT_EQ(fx["PropertiesDynamic"]["!Gltf"], "mesh/Tunnel.glb");
    EXPECT_EQ(fx["PropertiesDynamic"]["Meshes/Tunnel.tex0"], -1) << "Primitive Albedo";
    for (const char* file : {"shader/tesmar/Tunnel.vs", "shader/tesmar/Tunnel.fs", "img/BlackFade.png"}) {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(production.ReadFileToVector(file, bytes)) << file;
    }
}

TEST(ProductionTunnel, TheModelIsATubeRoundTheCamerasAxisWithATilingCircuitPicture) {
    FileSystem production("DataTesmar", ProductionArchivePath());
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(production.ReadFileToVector("mesh/Tunnel.glb", bytes));
    platform::GltfDocument document;
    ASSERT_TRUE(document.Load(bytes.data(), bytes.size(), "mesh",
                              [&](const std::string& path, std::vector<uint8_t>& file) {
                                  return production.ReadFileToVector(path, file);
                              }));
    EXPECT_TRUE(document.problems.empty()) << document.problems.front();

    GltfNodeTree tree;
    tree.Build(document, "mesh/Tunnel.glb", nullptr);
    ASSERT_EQ(tree.meshes.size(), 1u);
    EXPECT_EQ(tree.meshes[0]->name, "Tunnel");
    const GltfBounds& b = tree.bounds;
    EXPECT_LE(glm::max(-b.min.x, b.max.x), 12.0f);
    EXPECT_GT(b.max.z, 100.0f) << "the tube begins behind the eye";
    EXPECT_LT(b.min.z, -150.0f) << "and reaches far ahead";
    // Normals face the axis, so the walls are seen from inside.
    const platform::GltfDocument::Primitive& p = document.meshes[0].primitives[0];
    const auto& positions = document.accessors[static_cast<size_t>(p.position)];
    const auto& normals = document.accessors[static_cast<size_t>(p.normal)];
    ASSERT_GE(p.texcoord, 0);
    for (size_t v = 0; v < positions.count; v += 97) {
        const glm::vec2 out(positions.Read(v, 0), positions.Read(v, 1));
        EXPECT_LT(glm::dot(out, glm::vec2(normals.Read(v, 0), normals.Read(v, 1))), 0.0f) << v;
    }

    ASSERT_EQ(document.images.size(), 1u);
    EXPECT_EQ(document.images[0].name, "tunnel-circuit") << "named uniquely: pictures are shared by name";
    platform::ImageInfo info;
    ASSERT_TRUE(platform::ReadImageInfo(document.images[0].bytes, static_cast<int>(document.images[0].size), info));
    EXPECT_EQ(info.width, 256);
    EXPECT_EQ(info.height, 256);
    const platform::GltfDocument::Sampler& sampler = document.samplers[static_cast<size_t>(document.textures[0].sampler)];
    EXPECT_EQ(sampler.wrapS, 10497); // GL_REPEAT both ways: the picture tiles
    EXPECT_EQ(sampler.wrapT, 10497);
}
