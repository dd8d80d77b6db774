// glTF models loaded onto the GPU: the real files of other tools with their
// counts, materials, node matrices, joint matrices and lights; loading the
// same path again, failing and trying again; and primitives drawn with a
// program of the test's own, which shows their texture coordinates or colours.
#include "nimbar/scene3d/GltfModel.h"

#include "nimbar/core/Log.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/render/shader/shShader3D.h"
#include "nimbar/render/texture/TextureImage.h"
#include "support/CountOf.h"
#include "support/GlEnvironment.h"
#include "support/GlReadBack.h"
#include "support/NearChecks.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>

#include <string>

namespace {

constexpr const char* kBoxTextured = "assimp/BoxTextured-glTF-Binary/BoxTextured.glb";

// Positions at 0, coordinates at 2, colours at 3; "uShow" 0 paints the
// coordinates (red, green), 1 the colour.
constexpr const char* kVertex = R"(SHADER_HEADER
layout(location = 0) in vec3 position;
layout(location = 2) in vec2 uv;
layout(location = 3) in vec4 colour;
uniform mat4 MVP;
out vec2 vUv;
out vec4 vColour;
void main() {
    vUv = uv;
    vColour = colour;
    gl_Position = MVP * vec4(position, 1.0);
}
)";
constexpr const char* kFragment = R"(SHADER_HEADER
in vec2 vUv;
in vec4 vColour;
uniform int uShow;
out vec4 FragColor;
void main() { FragColor = uShow == 0 ? vec4(vUv, 0.0, 1.0) : vColour; }
)";

// A 64 x 64 target current in a render buffer of the test's own, whose MVP
// shows x and y from -25 to 25 (the test quads span -20 to 20).
class GltfModelGl : public testing::Test {
protected:
    void SetUp() override {
        Log::Get().Clear();
        RenderBuffer::Current = &buffer;
        buffer.camera.mvp = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f / 25.0f));
    }
    void TearDown() override {
        RenderBuffer::Current = saved;
        TextureImage::FreeAll();
    }

    static void UseTestLocations(GltfModel& model) {
        model.locations.position = 0;
        model.locations.texcoord = 2;
        model.locations.color = 3;
    }

    // Every primitive drawn over black.
    void Draw(const GltfModel& model, int show) {
        shShader3D program;
        program.SetStageSource(SHADER_ID_Vertex, kVertex, "test.vs");
        program.SetStageSource(SHADER_ID_Fragment, kFragment, "test.fs");
        ASSERT_TRUE(program.Compile()) << shShader::GetErrorText();
        target.Bind();
        Fill({0, 0, 0, 1}, 1.0f);
        program.Begin();
        glUniform1i(glGetUniformLocation(program.GetProgram(), "uShow"), show);
        for (const auto& mesh : model.tree.meshes)
            for (const auto& primitive : mesh->primitives) {
                glBindVertexArray(primitive->vertexArray);
                primitive->Draw();
            }
        glBindVertexArray(0);
        program.End();
        program.Release();
    }

    // Pixel (x, y) of the drawn quad at its texture coordinate (u, v): v runs down.
    std::array<uint8_t, 4> AtUv(float u, float v) const {
        const float half = 20.0f / 25.0f * 32.0f; // quad pixels either side of the centre
        return target.Pixel(static_cast<int>(32.0f - half + 2.0f * half * u),
                            static_cast<int>(32.0f + half - 2.0f * half * v));
    }

    RenderBuffer* saved = RenderBuffer::Current;
    RenderBuffer buffer;
    TestTarget target{64, 64};
};

} // namespace

TEST_F(GltfModelGl, TheRealFilesOfOtherToolsLoadWithTheirCounts) {
    struct Case {
        const char* path;
        const char* counts;
        const char* meshName; // of every mesh: the files name no node holding one, but the cube's
    };
    for (const Case& c : std::initializer_list<Case>{
             {kBoxTextured, "meshes 1 primitives 1 materials 1 nodes 2 vertices 24 indices 36 lights 2", "noname"},
             {"assimp/2CylinderEngine-glTF-Binary/2CylinderEngine.glb",
              "meshes 67 primitives 115 materials 34 nodes 82 vertices 84657 indices 364488 lights 2", "noname"},
             {"assimp/simple_skin/simple_skin.gltf",
              "meshes 1 primitives 1 materials 1 nodes 3 vertices 10 indices 24 lights 2", "noname"},
             {"assimp/AnimatedMorphCube-glTF/AnimatedMorphCube.gltf",
              "meshes 1 primitives 1 materials 1 nodes 1 vertices 24 indices 36 lights 2", "AnimatedMorphCube"}}) {
        SCOPED_TRACE(c.path);
        Log::Get().Clear();
        GltfModel model;
        ASSERT_TRUE(model.Load(c.path));
        EXPECT_EQ(CountOf(Log::Get().GetText(), std::string("[gltf] ") + c.path + ": " + c.counts + "\n"), 1)
            << Log::Get().GetText();
        for (const auto& mesh : model.tree.meshes) EXPECT_EQ(mesh->name, c.meshName);
    }
}

TEST_F(GltfModelGl, BoxTexturedHasItsMaterialAndItsNodesMatrix) {
    GltfModel model;
    ASSERT_TRUE(model.Load(kBoxTextured));
    ASSERT_EQ(model.materials.size(), 1u);
    const GltfMaterial& material = *model.materials[0];
    EXPECT_EQ(material.name, "Texture");
    EXPECT_NE(material.textures[GltfTextureRole_Albedo], nullptr);
    EXPECT_EQ(material.metallic, 0.0f);
    EXPECT_EQ(material.roughness, 1.0f);
    EXPECT_EQ(material.colorFactor, glm::vec4(1.0f));
    const float fileMatrix[16] = {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    ExpectNear(model.tree.meshes[0]->modelMatrix, glm::make_mat4(fileMatrix), 1e-5f);
}

TEST_F(GltfModelGl, SimpleSkinsJointsArePosedAtOneSecond) {
    GltfModel model;
    ASSERT_TRUE(model.Load("assimp/simple_skin/simple_skin.gltf"));
    const GltfMesh& mesh = *model.tree.meshes[0];
    ASSERT_EQ(mesh.jointCount, 2);
    // Both joints are bound at (0.5, 1, 0); joint 1 stands at (0, 1, 0), joint 2
    // on it turned as the animation's key at one second says.
    const glm::mat4 bind = glm::translate(glm::mat4(1.0f), glm::vec3(-0.5f, -1.0f, 0.0f));
    const glm::mat4 first = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    const GltfAnimSampler& rotation = model.tree.animations[0].samplers[0];
    ASSERT_EQ(rotation.keyTimes[2], 1.0f);
    const glm::vec4 q = rotation.outputs[2];
    ExpectNear(mesh.jointMatrices[0], first * bind, 1e-5f);
    ExpectNear(mesh.jointMatrices[1], first * glm::mat4_cast(glm::quat(q.w, q.x, q.y, q.z)) * bind, 1e-5f);
}

TEST_F(GltfModelGl, AFileWithoutLightsGetsTheDefaultOnesAndAFileWithLightsItsOwn) {
    struct Case {
        const char* path;
        std::vector<std::string> names;
    };
    for (const Case& c : std::initializer_list<Case>{{kBoxTextured, {"KeyLight", "FillLight"}},
                                                     {"gltf/lights.glb", {"Lamp", "Sun", "Holder", "0x"}}}) {
        SCOPED_TRACE(c.path);
        GltfModel model;
        ASSERT_TRUE(model.Load(c.path));
        ASSERT_EQ(model.tree.lights.size(), c.names.size());
        for (size_t i = 0; i < c.names.size(); ++i)
            EXPECT_EQ(std::string(model.tree.lights[i]._mName).rfind(c.names[i], 0), 0u) << model.tree.lights[i]._mName;
    }
}

TEST_F(GltfModelGl, ThePathLoadedAlreadyInAnyCaseLoadsNothingAgain) {
    GltfModel model;
    ASSERT_TRUE(model.Load("gltf/quad.glb"));
    const GltfMesh* mesh = model.tree.meshes[0].get();
    Log::Get().Clear();
    EXPECT_TRUE(model.Load("GLTF/Quad.GLB"));
    EXPECT_EQ(model.tree.meshes[0].get(), mesh);
    EXPECT_EQ(CountOf(Log::Get().GetText(), "[gltf]"), 0);
    // Another path unloads first.
    EXPECT_TRUE(model.Load("gltf/two-meshes.glb"));
    EXPECT_EQ(model.tree.meshes.size(), 2u);
    EXPECT_EQ(model.path, "gltf/two-meshes.glb");
}

TEST_F(GltfModelGl, AFailedLoadLeavesTheModelEmptyAndTheSamePathIsTriedAgain) {
    GltfModel model;
    ASSERT_TRUE(model.Load("gltf/quad.glb"));
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        EXPECT_FALSE(model.Load("gltf/missing.glb"));
        EXPECT_TRUE(model.path.empty());
        EXPECT_TRUE(model.tree.meshes.empty());
        EXPECT_EQ(CountOf(Log::Get().GetText(), "[gltf] gltf/missing.glb: file not found\n"), attempt);
    }
    // An empty path names nothing, also on an empty model whose path is empty.
    EXPECT_FALSE(model.Load(""));
    EXPECT_EQ(CountOf(Log::Get().GetText(), "[gltf] no file named: nothing loaded\n"), 1);
    EXPECT_TRUE(model.Load("gltf/quad.glb"));
}

TEST_F(GltfModelGl, AFileWithoutScenesLoadsEmptyWithTheDefaultLights) {
    GltfModel model;
    ASSERT_TRUE(model.Load("assimp/TestNoRootNode/NoScene.gltf"));
    EXPECT_TRUE(model.tree.meshes.empty());
    EXPECT_FALSE(model.tree.bounds.valid);
    EXPECT_EQ(model.tree.lights.size(), 2u);
    EXPECT_EQ(CountOf(Log::Get().GetText(), "meshes 0 primitives 0 materials 0 nodes 0 vertices 0 indices 0 lights 2\n"), 1);
}

TEST_F(GltfModelGl, AttributesReachTheProgramAsTheFileMeansThem) {
    struct Case {
        const char* path;
        int show;
        float u, v;               // where on the quad
        int r, g, b, tolerance;   // what shows there
    };
    for (const Case& c : std::initializer_list<Case>{
             // Coordinates as normalized bytes read 0..1, not 0..255.
             {"gltf/uv-normalized.glb", 0, 0.25f, 0.75f, 64, 191, 0, 10},
             // The second set does not overwrite the first.
             {"gltf/uv-two-sets.glb", 0, 0.25f, 0.75f, 64, 191, 0, 10},
             // Without indices the vertices draw in order.
             {"gltf/unindexed.glb", 0, 0.75f, 0.25f, 191, 64, 0, 10},
             // Interleaved: every vertex reaches GL.
             {"gltf/interleaved.glb", 0, 0.9f, 0.9f, 230, 230, 0, 10},
             // Colours starting inside their view: the first vertex (upper left) is red.
             {"gltf/color-offset.glb", 1, 0.05f, 0.05f, 230, 12, 12, 20},
             // Sparse positions move the right side to the middle: the quad's
             // middle shows the coordinates of its new right half, and right
             // of it nothing is drawn.
             {"gltf/sparse-positions.glb", 0, 0.25f, 0.5f, 128, 128, 0, 10},
             {"gltf/sparse-positions.glb", 0, 0.75f, 0.5f, 0, 0, 0, 0},
             // Coordinates without a view are zeros but where the sparse block
             // gives them: the upper right corner's (1, 0) reads (0, 0).
             {"gltf/sparse-zeros.glb", 0, 0.75f, 0.25f, 64, 64, 0, 10}}) {
        SCOPED_TRACE(c.path);
        GltfModel model;
        UseTestLocations(model);
        ASSERT_TRUE(model.Load(c.path));
        Draw(model, c.show);
        const std::array<uint8_t, 4> got = AtUv(c.u, c.v);
        EXPECT_TRUE(PixelNear(got, c.r, c.g, c.b, 255, c.tolerance))
            << int(got[0]) << "," << int(got[1]) << "," << int(got[2]);
    }
}

TEST_F(GltfModelGl, AttributesWithoutALocationAreNotDescribed) {
    GltfModel model;
    model.locations.position = -1; // uploaded, described nowhere: no GL error
    ASSERT_TRUE(model.Load("gltf/quad.glb"));
    const GltfPrimitive& p = *model.tree.meshes[0]->primitives[0];
    EXPECT_NE(p.positionBuffer, 0u);
    EXPECT_FALSE(p.hasNormals);
    EXPECT_FALSE(p.hasTexCoords);
    GLint size = 0;
    glGetNamedBufferParameteriv(p.positionBuffer, GL_BUFFER_SIZE, &size);
    EXPECT_EQ(size, 4 * 12) << "the positions are on the GPU all the same";
    EXPECT_FALSE(glIsBuffer(p.normalBuffer)) << "a name never bound: nothing uploaded";

    GltfModel withNormals;
    withNormals.locations.normal = 1;
    ASSERT_TRUE(withNormals.Load("gltf/quad.glb"));
    EXPECT_TRUE(withNormals.tree.meshes[0]->primitives[0]->hasNormals);
}
