// The glenz polyhedron's lists as built by OnStartDemo (no GL).
#include "veltrions/tesmar/fxObjGlenz/fxObjGlenz.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <utility>

namespace {

// Builds the polyhedron through its class factory, without playing a frame, and checks the lists
// it holds afterwards. SetState(1) has to run before the lists are read, as the tests expect them
// filled by it. One test checks the sizes and some entries, the other that the triangles form a
// closed surface with alternating parity.
std::unique_ptr<fxBase> BuiltGlenz() {
    FxClassInfo* info = fxObjGlenz::DeclareAttributes();
    std::unique_ptr<fxBase> effect = info->factory(info);
    effect->SetState(1);
    return effect;
}

} // namespace

TEST(fxObjGlenz, BuildsFourteenVerticesAndTwentyFourTrianglesOfAlternatingParity) {
    std::unique_ptr<fxBase> effect = BuiltGlenz();
    const auto& glenz = static_cast<const fxObjGlenz&>(*effect);
    // Eight cube corners and one peak per face make 14 vertices; four triangles on each of six
    // faces make 24.
    ASSERT_EQ(glenz.vertices.size(), 14u);
    ASSERT_EQ(glenz.triangles.size(), 24u);
    for (size_t k = 0; k < glenz.vertices.size(); ++k) EXPECT_EQ(glenz.vertices[k].number, static_cast<int32_t>(k));
    EXPECT_EQ(glenz.vertices[0].unit, glm::vec3(-1, -1, 1));
    EXPECT_EQ(glenz.vertices[6].unit, glm::vec3(1, 1, -1));
    EXPECT_EQ(glenz.vertices[8].unit, glm::vec3(0, 0, 1));
    EXPECT_EQ(glenz.vertices[13].unit, glm::vec3(0, -1, 0));
    for (size_t k = 0; k < glenz.triangles.size(); ++k) EXPECT_EQ(glenz.triangles[k].parity, static_cast<int32_t>(k % 2));
    EXPECT_EQ(glenz.triangles[4].v[0], 5);
    EXPECT_EQ(glenz.triangles[4].v[2], 8) << "the +z face's first triangle";
}

TEST(fxObjGlenz, SharesEveryEdgeBetweenTwoTrianglesOfDifferentParityWithNormalsPointingIn) {
    std::unique_ptr<fxBase> effect = BuiltGlenz();
    const auto& glenz = static_cast<const fxObjGlenz&>(*effect);
    std::map<std::pair<int32_t, int32_t>, std::vector<int32_t>> parities; // by edge, lower vertex first
    for (const GlenzTriangle& t : glenz.triangles) {
        for (int k = 0; k < 3; ++k) {
            const int32_t a = t.v[k], b = t.v[(k + 1) % 3];
            // Neighbours may run along an edge in opposite directions; ordering the pair makes 5-8
            // and 8-5 one key.
            parities[{std::min(a, b), std::max(a, b)}].push_back(t.parity);
        }
        auto at = [&](int k) { return glenz.vertices[static_cast<size_t>(t.v[k])].unit; };
        const glm::vec3 p = at(0), q = at(1), r = at(2);
        EXPECT_LT(glm::dot(glm::cross(p - q, r - q), (p + q + r) / 3.0f), 0.0f) << "into the object";
    }
    // Each of the 24 triangles has three edges and shares each with one neighbour: 24 * 3 / 2 =
    // 36.
    EXPECT_EQ(parities.size(), 36u);
    for (const auto& [edge, list] : parities) {
        // This must be an ASSERT, because the next line reads both entries.
        ASSERT_EQ(list.size(), 2u) << edge.first << "-" << edge.second;
        EXPECT_NE(list[0], list[1]);
    }
}
