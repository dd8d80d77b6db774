// The skybox's class, its cube and its colours, without GL.
#include "nimbar/effects/camera/fxSkybox.h"

#include "effects/camera/CameraTestSupport.h"
#include "effects/EffectClassChecks.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

using namespace effect_checks;
using Type = FxAttributeType;

TEST(fxSkybox, DeclaresItsAttributesInOrderWithTheSkyFilterAndTheBlendItems) {
    ExpectOwnAttributes(*fxSkybox::DeclareAttributes(),
                        {{"Skybox", Type::Texture},
                         {"Intensity", Type::Float, 1, 0, 2},
                         {"ColorMul", Type::ColorRGBA, 1},
                         {"ColorAdd", Type::ColorRGBA, 0},
                         {"ColorBlend", Type::Enum, 1, 0, 0, "Copy|Alpha*Copy|Add|Max|Alpha*Add|Sub|Alpha*Sub"}});
    const FxClassInfo& info = *fxSkybox::GetClassInfo();
    EXPECT_EQ(info.group, "3d");
    EXPECT_EQ(info.editorColor, 0xfff71ce6u);
    EXPECT_EQ(info.parent, fxBase::GetClassInfo());
    const FxAttribute& sky = *info.FindAttribute("Skybox");
    EXPECT_EQ(sky.fileFilter, ".png|.jpg|.hdr");
    ASSERT_FALSE(sky.children.empty());
    EXPECT_EQ(sky.children[0]->fullName, "Skybox.TexFile");
    EXPECT_EQ(sky.children[0]->fileFilter, ".png|.jpg|.hdr");
    ExpectSaveLoadSaveFixpoint(R"({"Class": "fxSkybox", "Properties": {"Skybox.TexFile": "img/sky/night-envmap.hdr",
        "Intensity": 0.5, "ColorMul.g": 0.25, "ColorAdd.a": 0.5, "ColorBlend": 5}})");
}

// 36 vertices of three floats: the faces z = -1, x = -1, x = +1, z = +1,
// y = +1, y = -1 in that order, two triangles each, every triangle facing
// the inside (counter-clockwise seen from the centre).
TEST(fxSkybox, TheCubeTableHoldsTheSixFacesInOrderFacingInwards) {
    const auto& v = fxSkybox::kCubeVertices;
    EXPECT_EQ(sizeof(v), 432u);
    const std::tuple<int, float> faces[] = {{2, -1.0f}, {0, -1.0f}, {0, 1.0f}, {2, 1.0f}, {1, 1.0f}, {1, -1.0f}};
    for (size_t face = 0; face < 6; ++face) {
        const auto [axis, side] = faces[face];
        std::set<std::tuple<float, float, float>> corners;
        for (size_t triangle = 0; triangle < 2; ++triangle) {
            SCOPED_TRACE(testing::Message() << "face " << face << " triangle " << triangle);
            glm::vec3 p[3];
            for (size_t k = 0; k < 3; ++k) {
                const size_t at = ((face * 2 + triangle) * 3 + k) * 3;
                p[k] = glm::vec3(v[at], v[at + 1], v[at + 2]);
                EXPECT_EQ(p[k][axis], side);
                corners.emplace(p[k].x, p[k].y, p[k].z);
            }
            // Seen from the centre the face lies towards +side: its normal by
            // the right-hand rule points back at the centre.
            const glm::vec3 normal = glm::cross(p[1] - p[0], p[2] - p[0]);
            EXPECT_LT(normal[axis] * side, 0.0f);
        }
        EXPECT_EQ(corners.size(), 4u) << "the two triangles cover the face";
    }
}

TEST(fxSkybox, BothColoursAreScaledByTheFadeTimesIntensity) {
    const camera_test::CameraScope scope;
    camera_test::CameraTimeline scene(camera_test::Item("fxSkybox", R"("Name": "Sky", "FadeIn": 60, "Intensity": 2,
        "ColorMul.r": 0.5, "ColorMul.a": 1, "ColorAdd.g": 0.25, "ColorAdd.a": 0.5)"));
    auto& sky = dynamic_cast<fxSkybox&>(scene.Find("Sky"));
    sky.localTime = 0.25f; // a quarter into the fade: k = 0.25 x 2
    sky.OnUpdate();
    EXPECT_EQ(sky.program.mulColor.value, glm::vec4(0.25f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(sky.program.addColor.value, glm::vec4(0.0f, 0.125f, 0.0f, 0.25f));
    EXPECT_EQ(sky.vertexArray, 0u) << "no GL objects without a screen";
}
