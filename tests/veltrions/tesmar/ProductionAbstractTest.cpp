// The abstract scene's additions as packed into the production's archive,
// read without GL: the crystal the OBJ effect turns is a closed solid whose
// faces all face outwards (the display culls the others), and the effects
// that only act on what stands before them in the frame stand in that order.
#include "nimbar/core/FileSystem.h"
#include "nimbar/core/JsonRead.h"
#include "nimbar/scene3d/ObjLoader.h"
#include "support/TestArchive.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// The item names of the timeline's track `track`, in drawing order.
std::vector<std::string> TrackItemNames(FileSystem& production, const std::string& track) {
    std::string text;
    EXPECT_TRUE(production.ReadFileToString("seq/_DemoFull_.seq", text));
    Json::Value document;
    EXPECT_TRUE(JsonRead::Parse(text, document));
    std::vector<std::string> names;
    for (const Json::Value& t : document["Tracks"])
        if (t["Name"] == track)
            for (const Json::Value& item : t["Items"]) names.push_back(item["FX"]["Properties"]["Name"].asString());
    return names;
}

// Where `name` stands in `names`; past the end when it is missing.
size_t PlaceOf(const std::vector<std::string>& names, const std::string& name) {
    return static_cast<size_t>(std::find(names.begin(), names.end(), name) - names.begin());
}

} // namespace

TEST(ProductionAbstract, TheCrystalIsAClosedSolidWhoseFacesAllFaceOutwards) {
    FileSystem production("DataTesmar", ProductionArchivePath());
    std::string bytes;
    ASSERT_TRUE(production.ReadFileToString("mesh/AbstractGem.obj", bytes));
    ObjLoader model;
    ASSERT_TRUE(model.LoadText(bytes, "mesh/AbstractGem.obj", {1, 1, 1}, 1.0f,
                               [](const std::string&) { return std::string_view(); }));
    ASSERT_EQ(model.meshes.size(), 1u);
    const ObjMesh& mesh = model.meshes[0];
    glm::vec3 centre(0.0f);
    for (const ObjVertex& corner : mesh.corners) centre += corner.position / static_cast<float>(mesh.corners.size());

    // Each directed edge once, and its reverse once: closed and wound alike.
    std::map<std::vector<float>, int> edges;
    int faces = 0;
    for (size_t k = 0; k < mesh.indices.size(); k += mesh.indices[k] + 1) {
        const uint32_t n = mesh.indices[k];
        ASSERT_GE(n, 3u);
        ASSERT_LE(k + n, mesh.indices.size() - 1);
        glm::vec3 normal(0.0f), faceCentre(0.0f);
        for (uint32_t i = 0; i < n; ++i) {
            const glm::vec3 a = mesh.corners[mesh.indices[k + 1 + i]].position;
            const glm::vec3 b = mesh.corners[mesh.indices[k + 1 + (i + 1) % n]].position;
            normal += glm::cross(a, b);
            faceCentre += a / static_cast<float>(n);
            ++edges[{a.x, a.y, a.z, b.x, b.y, b.z}];
        }
        EXPECT_GT(glm::dot(normal, faceCentre - centre), 0.0f) << "face " << faces << " faces inwards";
        ++faces;
    }
    EXPECT_GE(faces, 8) << "low-poly, but a solid";
    for (const auto& [edge, count] : edges) {
        EXPECT_EQ(count, 1) << "an edge used twice the same way";
        const std::vector<float> reverse = {edge[3], edge[4], edge[5], edge[0], edge[1], edge[2]};
        EXPECT_EQ(edges.count(reverse), 1u) << "an open edge";
    }
}

// The wave moves what its source drew before it, the shadow holds the
// triangles appended before it, the floor samples the map the shadow drew:
// each of them silently does nothing out of this order.
TEST(ProductionAbstract, TheWaveTheShadowAndTheFloorStandBetweenWhatTheyUseAndTheDisplay) {
    FileSystem production("DataTesmar", ProductionArchivePath());
    const std::vector<std::string> abstract = TrackItemNames(production, "Abstract");
    const size_t display = PlaceOf(abstract, "Abstract Solids");
    ASSERT_LT(display, abstract.size());
    const std::pair<const char*, const char*> before[] = {
        {"Abstract Word", "Abstract Word Wave"}, {"Abstract Word Wave", "Abstract Solids"},
        {"Abstract Shadow Map", "Abstract Shadow"}, {"Boing", "Abstract Shadow"},
        {"Cube Grid", "Abstract Shadow"},        {"Abstract Shadow", "Abstract Floor"},
        {"Abstract Floor", "Abstract Solids"}};
    for (const auto& [first, second] : before) {
        EXPECT_LT(PlaceOf(abstract, first), PlaceOf(abstract, second)) << first << " before " << second;
        EXPECT_LT(PlaceOf(abstract, second), abstract.size()) << second;
    }

    // The crystal's camera is put back before anything else draws with it.
    const std::vector<std::string> crystal = TrackItemNames(production, "Abstract Crystal");
    const std::vector<std::string> order = {"Crystal Camera", "Crystal", "Abstract Crystal", "Abstract Camera Back"};
    EXPECT_EQ(crystal, order);
}
