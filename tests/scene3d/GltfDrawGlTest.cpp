// glTF models drawn by the physically based program into "Default" (64 x 64)
// through the render buffer's camera (eye at z 100, 60 degrees): the
// frustum and its culling, the order of opaque and blended primitives, a
// model of more materials than the table holds, mirrored meshes and casters,
// single- and double-sided materials, and the cube shadows of its lights.
#include "nimbar/scene3d/GltfModel.h"

#include "scene3d/PbrDrawTestSupport.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace buffer_test;

namespace gltf_draw_gl {

namespace {

using pbr_draw::WorldAt;

class GltfDrawGl : public pbr_draw::PbrDrawGl {};

} // namespace

TEST_F(GltfDrawGl, AFrustumHasItsPlanesCornersAndSeesOnlyBoxesWithinThem) {
    const glm::mat4 view = glm::lookAt(glm::vec3(0, 0, 100), glm::vec3(0.0f), glm::vec3(0, 1, 0));
    const Frustum frustum(glm::perspective(glm::radians(90.0f), 1.0f, 1.0f, 1000.0f) * view);
    // Near corners one unit in front of the eye, far ones 1000.
    const glm::vec3 corners[8] = {{-1, -1, 99},      {1, -1, 99},      {-1, 1, 99},      {1, 1, 99},
                                  {-1000, -1000, -900}, {1000, -1000, -900}, {-1000, 1000, -900}, {1000, 1000, -900}};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(glm::length(frustum.corners[static_cast<size_t>(i)] - corners[i]), 0.0f, 1e-2f);
    }
    // The left plane holds the eye and faces +x at the far left corner's height.
    const glm::vec4 left = frustum.planes[Frustum::Plane_Left];
    EXPECT_NEAR(glm::dot(glm::vec3(left), glm::vec3(0, 0, 100)) + left.w, 0.0f, 1e-3f);
    EXPECT_GT(left.x, 0.0f);
    const struct {
        glm::vec3 min, max;
        bool visible;
    } boxes[] = {
        {{-1, -1, -1}, {1, 1, 1}, true},                // in the middle
        {{-5, -5, 150}, {5, 5, 160}, false},            // behind the eye
        {{-500, -1, -1}, {-200, 1, 1}, false},          // left of the view
        {{-150, -1, -1}, {-50, 1, 1}, true},            // across the left plane
        {{-1, -1, -1200}, {1, 1, -1100}, false},        // beyond the far plane
        {{-5000, -5000, -5000}, {5000, 5000, 5000}, true}, // round the whole frustum
        {{990, 990, -901}, {1200, 1200, -899}, true},   // at a far corner
    };
    for (const auto& b : boxes) {
        SCOPED_TRACE(testing::Message() << b.min.x << " " << b.min.z);
        EXPECT_EQ(frustum.IsBoxVisible(b.min, b.max), b.visible);
    }
    // A box turned by its matrix: the hull of its moved corners.
    glm::vec3 low, high;
    Frustum::TransformBox({100, -10, 0}, {120, 10, 0},
                          glm::rotate(glm::translate(glm::mat4(1.0f), {130, 0, 0}), glm::radians(180.0f), {0, 0, 1}),
                          low, high);
    EXPECT_NEAR(glm::length(low - glm::vec3(10, -10, 0)), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::length(high - glm::vec3(30, 10, 0)), 0.0f, 1e-4f);
}

TEST_F(GltfDrawGl, APrimitiveTurnedByItsNodeIsDrawnWhereItIsAndOneBehindTheEyeIsCulled) {
    Load("gltf/off-centre.glb");
    LightsOff();
    Draw();
    EXPECT_EQ(model.lastDraw.primitivesDrawn, 1) << "its box moved by translation alone lies far right of the view";
    EXPECT_PIXEL_NEAR(WorldAt(20, 0), 255, 255, 255, 255);
    EXPECT_PIXEL_NEAR(WorldAt(-20, 0), 0, 0, 0, 255);
    Draw(glm::translate(glm::mat4(1.0f), {0, 0, 150}));
    EXPECT_EQ(model.lastDraw.primitivesDrawn, 0);
}

TEST_F(GltfDrawGl, AMirroredMeshShowsItsPictureMirroredWithItsBitangentUpItAndTheFrontFaceComesBack) {
    Load("gltf/mirrored.glb");
    struct Case {
        glm::vec3 placementScale;
        glm::vec2 red;   // where the picture's upper left texel shows; the upper right one (yellow) at (-x, y)
        int bitangentY;  // the picture's up on screen, as the bitangent view shows it: 255 up, 0 down
    };
    const Case cases[] = {
        {{1, 1, 1}, {15, 15}, 255},
        {{-1, 1, 1}, {-15, 15}, 255}, // mirrored twice: as drawn, front faces counter-clockwise again
        {{1, -1, 1}, {15, -15}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "placement scale " << c.placementScale.x << " " << c.placementScale.y);
        const glm::mat4 placement = glm::scale(glm::mat4(1.0f), c.placementScale);
        // The caller's front face does not matter and comes back.
        for (const GLenum caller : {GL_CCW, GL_CW}) {
            glFrontFace(caller);
            shader.debugMode.value = 10; // the albedo
            Draw(placement);
            EXPECT_EQ(model.lastDraw.primitivesDrawn, 1);
            EXPECT_PIXEL_NEAR(WorldAt(c.red.x, c.red.y), 255, 0, 0, 255);
            EXPECT_PIXEL_NEAR(WorldAt(-c.red.x, c.red.y), 255, 255, 0, 255);
            EXPECT_EQ(GlInteger(GL_FRONT_FACE), static_cast<GLint>(caller));
        }
        shader.debugMode.value = 5; // the bitangent, (B + 1) / 2
        Draw(placement);
        EXPECT_PIXEL_NEAR(WorldAt(5, 5), 128, c.bitangentY, 128, 255) << "made from the coordinates' slopes";
    }
    glFrontFace(GL_CCW);
    // The same from the file's tangents.
    model.Unload();
    model.locations.tangent = shader.tangentAttribute;
    ASSERT_TRUE(model.Load("gltf/mirrored.glb"));
    ASSERT_TRUE(model.tree.meshes[0]->primitives[0]->hasTangents);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "placement scale " << c.placementScale.x << " " << c.placementScale.y);
        Draw(glm::scale(glm::mat4(1.0f), c.placementScale));
        EXPECT_PIXEL_NEAR(WorldAt(5, 5), 128, c.bitangentY, 128, 255) << "made from the tangent";
    }
}

TEST_F(GltfDrawGl, ACasterCastsTheSameShadowWhateverCullingAnEarlierEffectLeft) {
    // The cover's shadow reaches 25 units from the centre, whichever way its
    // faces wind and whichever side of it the lamp meets.
    for (const char* path : {"gltf/mirrored-shadow.glb", "gltf/underside-shadow.glb"}) {
        SCOPED_TRACE(path);
        model.Unload();
        Load(path);
        shader.shadows.value = false;
        Draw();
        const std::array<uint8_t, 4> lit = WorldAt(18, 0), litOpen = WorldAt(40, 0);
        ASSERT_GT(lit[0], 30);
        shader.shadows.value = true;
        shader.shadowSamples.value = 8;
        std::array<uint8_t, 4> shade{};
        for (const bool culling : {false, true}) {
            SCOPED_TRACE(culling ? "culling left on" : "culling left off");
            if (culling) glEnable(GL_CULL_FACE);
            Draw();
            EXPECT_EQ(model.lastDraw.shadowCubes, 1);
            EXPECT_LE(WorldAt(18, 0)[0], 0.3f * lit[0]);
            if (culling) {
                EXPECT_EQ(WorldAt(18, 0), shade) << "as with culling off";
            }
            shade = WorldAt(18, 0);
            EXPECT_NEAR(WorldAt(40, 0)[0], litOpen[0], 2) << "outside the shadow";
            EXPECT_EQ(GlInteger(GL_FRONT_FACE), GL_CCW);
            EXPECT_FALSE(glIsEnabled(GL_CULL_FACE)) << "the draw leaves culling off";
        }
    }
    // The shadow pass alone gives the caller's culling back.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    model.DrawShadows(Frustum(glm::mat4(1.0f)), glm::mat4(1.0f), shader);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(GlInteger(GL_CULL_FACE_MODE), GL_FRONT);
    glCullFace(GL_BACK);
}

TEST_F(GltfDrawGl, ASingleSidedQuadSeenFromBehindIsCulledAndADoubleSidedOneIsLitOnItsBack) {
    Load("gltf/double-sided.glb");
    ASSERT_EQ(model.tree.meshes.size(), 2u);
    GltfMaterial& twoSides = *model.tree.meshes[1]->primitives[0]->material;
    ASSERT_TRUE(twoSides.doubleSided);
    ASSERT_FALSE(model.tree.meshes[0]->primitives[0]->material->doubleSided);
    Texture* const normalMap = twoSides.textures[GltfTextureRole_Normal];
    ASSERT_NE(normalMap, nullptr);
    SceneLight& lamp = model.tree.lights[0];
    const glm::mat4 lampAt = lamp._mMatrix;
    // Each placement keeps the lamp at z 50 in the world, on the camera's side.
    const auto drawPlaced = [&](const glm::mat4& placement) {
        lamp._mMatrix = glm::inverse(placement) * lampAt;
        Draw(placement);
    };
    const glm::mat4 turned = glm::rotate(glm::mat4(1.0f), glm::radians(180.0f), {0, 1, 0});
    // The reference: the single-sided quad's front, lit the same way.
    drawPlaced(turned);
    const std::array<uint8_t, 4> front = WorldAt(25, 0);
    ASSERT_GT(front[0], 60);

    struct Normals {
        const char* name;
        bool vertexNormals; // else made from the position's slopes
        bool normalMap;     // a flat one
    };
    const Normals kinds[] = {
        {"vertex normals", true, false},
        {"slopes", false, false},
        {"vertex normals and a normal map", true, true},
        {"slopes and a normal map", false, true},
    };
    struct Case {
        const char* name;
        glm::mat4 placement;
        float singleX, doubleX; // where the quads show
        bool singleShows;
    };
    const Case cases[] = {
        {"both seen from behind", glm::mat4(1.0f), -25, 25, false},
        {"both seen from behind, mirrored", glm::scale(glm::mat4(1.0f), {-1, 1, 1}), 25, -25, false},
        {"both seen from the front", turned, 25, -25, true},
    };
    for (const Normals& kind : kinds) {
        for (const auto& mesh : model.tree.meshes) mesh->primitives[0]->hasNormals = kind.vertexNormals;
        twoSides.textures[GltfTextureRole_Normal] = kind.normalMap ? normalMap : nullptr;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << kind.name << ", " << c.name);
            drawPlaced(c.placement);
            EXPECT_EQ(model.lastDraw.primitivesDrawn, 2) << "both boxes are in view";
            EXPECT_PIXEL_NEAR(WorldAt(c.doubleX, 0), front[0], front[1], front[2], 255);
            const int single = c.singleShows ? front[0] : 0;
            EXPECT_PIXEL_NEAR(WorldAt(c.singleX, 0), single, single, single, 255);
            EXPECT_FALSE(glIsEnabled(GL_CULL_FACE)) << "the draw leaves culling off";
        }
    }
    twoSides.textures[GltfTextureRole_Normal] = normalMap;
}

TEST_F(GltfDrawGl, EachOfFortyQuadsShowsItsOwnMaterial) {
    Load("gltf/forty-materials.glb");
    LightsOff();
    Draw();
    EXPECT_EQ(model.lastDraw.primitivesDrawn, 40);
    EXPECT_GE(model.lastDraw.materialWindows, 2) << "more materials than the table holds";
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        const int expected[3] = {(i % 8) * 32 + 16, (i / 8) * 48 + 24, 255 - 6 * i};
        EXPECT_PIXEL_NEAR(WorldAt(static_cast<float>((i % 8) * 10 - 35), static_cast<float>(20 - (i / 8) * 10)),
                          expected[0], expected[1], expected[2], 255);
    }
}

TEST_F(GltfDrawGl, BlendedPrimitivesAreDrawnAfterTheOpaqueOnes) {
    Load("gltf/forty-materials.glb");
    LightsOff();
    for (size_t i = 2; i < model.tree.meshes.size(); ++i) model.tree.meshes[i]->visible = false;
    // The first quad, blended, in front of the second, opaque, behind it: list order would hide the second.
    model.tree.meshes[0]->modelMatrix = glm::translate(glm::mat4(1.0f), {0, 0, 10});
    model.tree.meshes[1]->modelMatrix = glm::mat4(1.0f);
    GltfMaterial& front = *model.tree.meshes[0]->primitives[0]->material;
    front.alphaMode = 2;
    front.colorFactor.a = 0.5f;
    Draw();
    const float kFront[3] = {16, 24, 255}, kBack[3] = {48, 24, 249};
    const std::array<uint8_t, 4> got = WorldAt(0, 0);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[static_cast<size_t>(c)], 0.5f * kFront[c] + 0.5f * kBack[c], 3.0f) << c;
}

TEST_F(GltfDrawGl, APointLightsCubeShadowDarkensThePlaneBehindTheBox) {
    Load("gltf/shadow-box.glb");
    ASSERT_EQ(model.tree.lights.size(), 1u);
    Draw();
    const std::array<uint8_t, 4> litShade = WorldAt(9.5f, 0), litOpen = WorldAt(24, 24);
    EXPECT_EQ(model.lastDraw.shadowCubes, 0);
    shader.shadows.value = true;
    shader.shadowSamples.value = 8;
    Draw();
    EXPECT_EQ(model.lastDraw.shadowCubes, 1);
    const std::array<uint8_t, 4> shade = WorldAt(9.5f, 0), open = WorldAt(24, 24);
    ASSERT_GT(litShade[0], 30);
    EXPECT_LE(shade[0], 0.3f * litShade[0]);
    EXPECT_NEAR(open[0], litOpen[0], 2) << "outside the shadow";
    // A directional light renders no cube and takes no shadow term.
    model.tree.lights[0].type = SceneLightType_Directional;
    model.tree.lights[0]._mMatrix = glm::mat4(1.0f); // facing -z
    shader.shadows.value = false;
    Draw();
    const std::array<uint8_t, 4> plain = WorldAt(9.5f, 0);
    shader.shadows.value = true;
    Draw();
    EXPECT_EQ(model.lastDraw.shadowCubes, 0);
    EXPECT_EQ(WorldAt(9.5f, 0), plain);
}

TEST_F(GltfDrawGl, AShadowLightOutOfViewGetsNoCubeAndIsOffInTheBlockForThatDrawOnly) {
    Load("gltf/shadow-box.glb");
    SceneLight& lamp = model.tree.lights[0];
    lamp._mMatrix = glm::translate(glm::mat4(1.0f), {500, 0, 35});
    lamp.range = 5.0f;
    lamp.bEnabled = 1;
    shader.shadows.value = true;
    Draw();
    EXPECT_EQ(model.lastDraw.shadowCubes, 0);
    EXPECT_EQ(shader.lights[0].bEnabled, 0);
    EXPECT_EQ(lamp.bEnabled, 1);
}

TEST_F(GltfDrawGl, LightsPastTwentyFourGetNoCubeAndLightsComeBackAfterAPlacedDraw) {
    Load("gltf/shadow-box.glb");
    const SceneLight lamp = model.tree.lights[0];
    for (int i = 1; i < 25; ++i) model.tree.lights.push_back(lamp);
    shader.shadows.value = true;
    shader.shadowSamples.value = 5;
    Draw(glm::translate(glm::mat4(1.0f), {0, 0, 5}));
    EXPECT_EQ(model.lastDraw.shadowCubes, 24);
    EXPECT_NEAR(shader.lights[23]._vPos.z, 40.0f, 1e-4f) << "the block holds the placed lights";
    for (const SceneLight& light : model.tree.lights) {
        EXPECT_EQ(light._mMatrix, lamp._mMatrix);
        EXPECT_EQ(light.bEnabled, lamp.bEnabled);
    }
}

TEST_F(GltfDrawGl, TwoCylinderEngineDrawsEveryPrimitiveWithTheWholeModelInView) {
    Load("assimp/2CylinderEngine-glTF-Binary/2CylinderEngine.glb");
    GltfBounds bounds;
    int primitives = 0;
    for (const auto& mesh : model.tree.meshes)
        for (const auto& primitive : mesh->primitives) {
            ++primitives;
            glm::vec3 low, high;
            Frustum::TransformBox(primitive->bounds.min, primitive->bounds.max, mesh->modelMatrix, low, high);
            bounds.Add(low);
            bounds.Add(high);
        }
    bounds.UpdateSphere();
    ASSERT_GT(bounds.radius, 0.0f);
    const float scale = 40.0f / bounds.radius;
    const glm::mat4 placement = glm::translate(glm::scale(glm::mat4(1.0f), glm::vec3(scale)), -bounds.centre);
    shader.shadows.value = true;
    shader.shadowSamples.value = 5;
    Draw(placement);
    const GLenum error = glGetError();
    std::printf("[gltf-draw] 2CylinderEngine.glb: materials %zu primitives %d drawn %d gl-errors %d\n",
                model.materials.size(), primitives, model.lastDraw.primitivesDrawn, error == GL_NO_ERROR ? 0 : 1);
    EXPECT_EQ(model.materials.size(), 34u);
    EXPECT_EQ(primitives, 115);
    EXPECT_EQ(model.lastDraw.primitivesDrawn, 115);
    EXPECT_EQ(error, GLenum(GL_NO_ERROR));
}

} // namespace gltf_draw_gl
