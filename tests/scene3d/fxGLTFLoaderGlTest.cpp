// The glTF loader effect playing in a timeline into "Default" (64 x 64):
// saved values reaching the model on the first frame, its default lights
// after a frame, a real file's placements kept through the write-back, and
// mirrored and sheared ones drawn as the file places them, a shared texture
// table through a reload, and its shadow cube attributes.
#include "nimbar/scene3d/fxGLTFLoader.h"

#include "nimbar/sequence/SequenceItem.h"
#include "nimbar/sequence/SequenceTrack.h"
#include "scene3d/PbrDrawTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace buffer_test;

namespace gltf_loader_gl {

namespace {

class fxGLTFLoaderGl : public pbr_draw::DefaultCameraGl {
protected:
    void TearDown() override {
        sequence.reset();
        DefaultCameraGl::TearDown();
    }

    // A timeline of loader effects, one item each, on one track.
    std::vector<fxGLTFLoader*> Play(const std::vector<std::string>& properties) {
        std::string items;
        for (const std::string& p : properties) items += (items.empty() ? "" : ", ") + Item("fxGLTFLoader", p);
        sequence = PlayedSequence(Timeline(items));
        std::vector<fxGLTFLoader*> effects;
        for (auto& item : sequence->tracks[0]->items) effects.push_back(&dynamic_cast<fxGLTFLoader&>(*item.effect));
        return effects;
    }
    fxGLTFLoader& PlayOne(const std::string& properties) { return *Play({properties})[0]; }

    void DrawFrame() {
        RenderBuffer::BeginFrame(0.0f, false);
        Fill({0, 0, 0, 1}, 1.0f);
        sequence->Update(0.0f);
    }

    std::unique_ptr<Sequence> sequence;
};

} // namespace

TEST_F(fxGLTFLoaderGl, WithoutAModelItDrawsNothing) {
    fxGLTFLoader& effect = PlayOne(R"("Name": "Empty")");
    DrawFrame();
    EXPECT_TRUE(effect.model.tree.meshes.empty());
    EXPECT_EQ(effect.model.lastDraw.primitivesDrawn, 0);
    EXPECT_PIXEL_NEAR(At(32, 32), 0, 0, 0, 255);
}

TEST_F(fxGLTFLoaderGl, SavedValuesPlaceTheMeshOnTheFirstFrameAndTheDefaultLightsKeepTheirDirection) {
    fxGLTFLoader& effect = PlayOne(R"("!GLTF": "gltf/two-meshes.glb", "Exposure": 0.25, "DebugMode": 10,
        "Model.Meshes/Left.matrix.Pos.y": 30, "Model.Meshes/Right.localValue": true)");
    DrawFrame();
    EXPECT_FLOAT_EQ(effect.shader.exposure.value, 0.25f);
    EXPECT_FLOAT_EQ(effect.model.tree.meshes[0]->modelMatrix[3].y, 30.0f);
    EXPECT_EQ(effect.model.lastDraw.primitivesDrawn, 2);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE)) << "the effects drawn after the model would lose their clockwise triangles";
    // DebugMode 10 shows the albedo: the red quad moved up, the green one in place.
    EXPECT_PIXEL_NEAR(At(18, 48), 255, 0, 0, 255);
    EXPECT_PIXEL_NEAR(At(46, 32), 0, 255, 0, 255);
    const SceneLight& key = effect.model.tree.lights[0];
    EXPECT_EQ(std::string(key._mName), "KeyLight");
    // Its forward axis, -z turned by its matrix (composed back from the decomposed angles).
    const glm::vec3 forward = -glm::normalize(glm::vec3(key._mMatrix[2]));
    EXPECT_NEAR(forward.x, 0.5f, 1e-3f);
    EXPECT_NEAR(forward.y, 0.5f, 1e-3f);
    EXPECT_NEAR(forward.z, -0.7071f, 1e-3f);
    // Turning its node off reaches the block of that frame's draw.
    effect.lightParams[0].enabled = false;
    DrawFrame();
    EXPECT_EQ(effect.shader.lights[0].bEnabled, 0);
    // A reload of the same file keeps a mesh transform set to stay.
    effect.meshParams[1].transform.position.y = -20.0f;
    effect.ReloadModel();
    EXPECT_FLOAT_EQ(effect.meshParams[1].transform.position.y, -20.0f);
    EXPECT_FLOAT_EQ(effect.meshParams[0].transform.position.y, 30.0f) << "the value last written back";
}

TEST_F(fxGLTFLoaderGl, TwoCylinderEnginesMeshesKeepTheirFileMatricesThroughAFrame) {
    fxGLTFLoader& effect = PlayOne(R"("!GLTF": "assimp/2CylinderEngine-glTF-Binary/2CylinderEngine.glb")");
    std::vector<glm::mat4> file;
    for (const auto& mesh : effect.model.tree.meshes) file.push_back(mesh->modelMatrix);
    DrawFrame();
    float change = 0.0f, largest = 0.0f;
    for (size_t i = 0; i < file.size(); ++i)
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) {
                change = std::max(change, std::fabs(effect.model.tree.meshes[i]->modelMatrix[c][r] - file[i][c][r]));
                largest = std::max(largest, std::fabs(file[i][c][r]));
            }
    const float relative = change / largest;
    std::printf("[gltf-loader] 2CylinderEngine.glb: meshes %zu largest-matrix-change %g\n", file.size(),
                static_cast<double>(relative));
    EXPECT_EQ(file.size(), 67u);
    EXPECT_LE(relative, 1e-4f);
}

TEST_F(fxGLTFLoaderGl, MirroredAndShearedMeshesShowTheFilesPictureFrameAfterFrame) {
    struct Case {
        const char* model;
        int x, y;      // a pixel the file's placement covers and a lost mirror or shear would not
        int r, g, b;   // the texel it shows
    };
    for (const Case& c : std::initializer_list<Case>{
             {"gltf/mirrored.glb", 40, 40, 255, 0, 0},   // the picture's upper left texel, mirrored to the right
             {"gltf/sheared.glb", 32, 51, 255, 255, 0}}) { // the upper tip of the rhombus: the upper right texel
        SCOPED_TRACE(c.model);
        fxGLTFLoader& effect = PlayOne(std::string(R"("!GLTF": ")") + c.model + R"(", "DebugMode": 10)");
        // The file's placement, drawn before the effect writes its attributes back.
        RenderBuffer::BeginFrame(0.0f, false);
        Fill({0, 0, 0, 1}, 1.0f);
        effect.model.Draw(nullptr, glm::mat4(1.0f), effect.shader);
        const std::vector<uint8_t> file = ReadPicture(DefaultId(), 64, 64);
        EXPECT_PIXEL_NEAR(At(c.x, c.y), c.r, c.g, c.b, 255);
        for (int frame = 1; frame <= 2; ++frame) {
            SCOPED_TRACE(frame);
            DrawFrame();
            EXPECT_EQ(ReadPicture(DefaultId(), 64, 64), file);
        }
    }
}

TEST_F(fxGLTFLoaderGl, AReloadOfOneEffectLeavesTheOtherItsPicture) {
    std::vector<fxGLTFLoader*> effects = Play({R"("!GLTF": "gltf/two-meshes.glb", "DebugMode": 10)",
                                               R"("!GLTF": "gltf/two-meshes.glb", "DebugMode": 10)"});
    Texture* red = effects[1]->model.materials[0]->textures[GltfTextureRole_Albedo];
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(effects[0]->model.materials[0]->textures[GltfTextureRole_Albedo], red) << "one table";
    effects[0]->modelPath = "gltf/quad.glb";
    effects[0]->ReloadModel();
    EXPECT_EQ(fxGLTFLoader::SharedTextureTable().GetUsers(*red), 1);
    effects[0]->model.tree.meshes[0]->visible = false;
    effects[0]->meshParams[0].visible = false;
    DrawFrame();
    EXPECT_PIXEL_NEAR(At(18, 32), 255, 0, 0, 255);
}

TEST_F(fxGLTFLoaderGl, ShadowAttributesShowTheCubesOfTheFirstTwoSlots) {
    fxGLTFLoader& effect = PlayOne(R"("!GLTF": "gltf/shadow-box.glb", "Shadows": true, "Shadow samples": 5)");
    DrawFrame();
    EXPECT_EQ(effect.model.lastDraw.shadowCubes, 1);
    const FxAttribute* shadow = effect.classInfo->FindAttribute("Model.ShadowTextures/Shadow 01");
    ASSERT_NE(shadow, nullptr);
    Texture& cube = shadow->ValueIn<Texture>(&effect);
    EXPECT_EQ(&cube, &effect.shader.shadowMaps[0]);
    const GLuint name = cube.GetGLTexture(nullptr, false);
    ASSERT_NE(name, 0u);
    GLint target = 0, firstLayer = -1, layers = 0;
    glGetTextureParameteriv(name, GL_TEXTURE_TARGET, &target);
    glGetTextureParameteriv(name, GL_TEXTURE_VIEW_MIN_LAYER, &firstLayer);
    glGetTextureParameteriv(name, GL_TEXTURE_VIEW_NUM_LAYERS, &layers);
    EXPECT_EQ(target, GL_TEXTURE_CUBE_MAP);
    EXPECT_EQ(firstLayer, 0);
    EXPECT_EQ(layers, 6);
    // The box's shadow: its depth cube holds distances below the far plane.
    float depth = 0.0f;
    glGetTextureSubImage(name, 0, 256, 256, 5, 1, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, sizeof depth, &depth);
    EXPECT_LT(depth, 0.5f) << "face -z looks at the box, 15 units from the lamp";
}

} // namespace gltf_loader_gl
