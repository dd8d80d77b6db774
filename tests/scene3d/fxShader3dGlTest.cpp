// The 3D shader effect drawing models into "Default" (64 x 64) through the
// render buffer's camera (eye at z 100, a 60-degree field): the texture
// mappings of its meshes, their switches and transforms, the front faces of
// mirrored meshes, and a driven mapping through a reload.
#include "nimbar/scene3d/fxShader3d.h"

#include "effects/buffers/BufferEffectTestSupport.h"
#include "nimbar/render/shader/TextureSlotArrays.h"
#include "nimbar/render/texture/TextureImage.h"
#include "nimbar/sequence/SequenceItem.h"
#include "nimbar/sequence/SequenceTrack.h"

#include <gtest/gtest.h>

#include <string>

using namespace buffer_test;

namespace shader_3d_gl {

namespace {

class fxShader3dGl : public BufferEffectGl {
protected:
    // "Default" sees through the camera a render buffer starts with, whatever an earlier test set.
    void SetUp() override {
        RenderBuffer::Default.camera = RenderCamera();
        BufferEffectGl::SetUp();
    }
    void TearDown() override {
        sequence.reset();
        TextureSlotArrays::Clear();
        TextureImage::FreeAll();
        BufferEffectGl::TearDown();
    }

    // A timeline of one 3D effect drawing `model` with the fragment stage `fragment`.
    fxShader3d& Play(const char* model, const char* fragment, const std::string& more = "") {
        const std::string properties = R"("Shaders/Vertex": "shader/test/3d/model.vs", "Shaders/Fragment": "shader/test/3d/)" +
                                       std::string(fragment) + R"(", "DepthBuffer": true, "!Gltf": ")" + model + "\"" + more;
        sequence = PlayedSequence(Timeline(Item("fxShader3d", properties)));
        fxShader3d& effect = dynamic_cast<fxShader3d&>(*sequence->tracks[0]->items[0].effect);
        EXPECT_TRUE(effect.compileLog.empty()) << effect.compileLog;
        return effect;
    }

    void DrawFrame() {
        RenderBuffer::BeginFrame(0.0f, false);
        Fill({0, 0, 0, 1}, 1.0f);
        sequence->Update(0.0f);
    }

    std::unique_ptr<Sequence> sequence;
};

// The pixel showing texture coordinate (u, v) of quad.glb's quad (40 units
// each way at z 0, seen from z 100 through 60 degrees: 22 pixels each way).
std::array<uint8_t, 4> QuadAt(float u, float v) {
    const float half = 40.0f / (100.0f * 0.57735027f) * 32.0f;
    return At(static_cast<int>(32.0f - half + 2.0f * half * u), static_cast<int>(32.0f + half - 2.0f * half * v));
}

// quad-picture's texels, rows from the top (tools/make_test_models.py).
const std::array<std::array<std::array<int, 3>, 4>, 4> kQuadTexels = {{
    {{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}}},
    {{{255, 0, 255}, {0, 255, 255}, {255, 255, 255}, {128, 0, 0}}},
    {{{0, 128, 0}, {0, 0, 128}, {128, 128, 0}, {128, 0, 128}}},
    {{{0, 128, 128}, {64, 64, 64}, {192, 192, 192}, {32, 96, 160}}},
}};

void ExpectQuadTexels() {
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            SCOPED_TRACE(std::to_string(column) + "," + std::to_string(row));
            const auto& t = kQuadTexels[static_cast<size_t>(row)][static_cast<size_t>(column)];
            EXPECT_PIXEL_NEAR(QuadAt((column + 0.5f) / 4.0f, (row + 0.5f) / 4.0f), t[0], t[1], t[2], 255);
        }
}

} // namespace

TEST_F(fxShader3dGl, PrimitiveAlbedoOnUnitZeroShowsThePicturesTexels) {
    Play("gltf/quad.glb", "texel0.fs", R"(, "Meshes/Quad.tex0": -1)");
    DrawFrame();
    ExpectQuadTexels();
    EXPECT_PIXEL_NEAR(At(2, 2), 0, 0, 0, 255) << "around the quad";
    EndFrame();
}

TEST_F(fxShader3dGl, UnchangedUnitsSampleTheEffectsOwnSlots) {
    fxShader3d& effect = Play("gltf/quad.glb", "texel0.fs", R"(, "Textures/Tex0.TexFile": "img/gray512.png")");
    DrawFrame();
    const GLuint slot = effect.textures[0].GetGLTexture();
    ASSERT_NE(slot, 0u);
    const std::array<uint8_t, 4> gray = ReadTexel(slot, 256, 256);
    EXPECT_PIXEL_NEAR(QuadAt(0.5f, 0.5f), gray[0], gray[1], gray[2], gray[3]);
    EndFrame();
}

TEST_F(fxShader3dGl, AMappingToALowerUnitSeesWhatThisPrimitiveBoundThere) {
    // Unit 0 gets the picture, then unit 2 what unit 0 holds at that moment.
    Play("gltf/quad.glb", "texel2.fs",
         R"(, "Textures/Tex2.TexFile": "img/gray512.png", "Meshes/Quad.tex0": -1, "Meshes/Quad.tex2": 1)");
    DrawFrame();
    ExpectQuadTexels();
    EndFrame();
}

TEST_F(fxShader3dGl, MappingsOutsideTheItemsReadAsUnchanged) {
    for (int value : {26, -8, 1000, -2147483647}) {
        SCOPED_TRACE(value);
        fxShader3d& effect = Play("gltf/quad.glb", "texel0.fs",
                                  R"(, "Textures/Tex0.TexFile": "img/gray512.png", "Meshes/Quad.tex0": )" + std::to_string(value));
        EXPECT_EQ(effect.meshSlots[0].textureMap[0], value) << "stored as given";
        DrawFrame();
        const std::array<uint8_t, 4> gray = ReadTexel(effect.textures[0].GetGLTexture(), 256, 256);
        EXPECT_PIXEL_NEAR(QuadAt(0.5f, 0.5f), gray[0], gray[1], gray[2], gray[3]);
        EndFrame();
    }
}

TEST_F(fxShader3dGl, AMeshSwitchedOffIsSkippedAndTheOthersDraw) {
    // "Left" (red) at x -25, "Right" (green) at x 25, 20 units each way.
    Play("gltf/two-meshes.glb", "texel0.fs", R"(, "Meshes/Left.tex0": -1, "Meshes/Right.tex0": -1)");
    DrawFrame();
    EXPECT_PIXEL_NEAR(At(18, 32), 255, 0, 0, 255);
    EXPECT_PIXEL_NEAR(At(46, 32), 0, 255, 0, 255);
    EndFrame();
    Play("gltf/two-meshes.glb", "texel0.fs", R"(, "Meshes/Left": false, "Meshes/Left.tex0": -1, "Meshes/Right.tex0": -1)");
    DrawFrame();
    EXPECT_PIXEL_NEAR(At(18, 32), 0, 0, 0, 255);
    EXPECT_PIXEL_NEAR(At(46, 32), 0, 255, 0, 255);
    EndFrame();
}

TEST_F(fxShader3dGl, TheModelTransformAndTheMeshTransformMoveThePicture) {
    struct Case {
        const char* transform;
        int x, y; // a pixel the moved quad covers and the unmoved one does not
    };
    for (const Case& c : std::initializer_list<Case>{{R"("Transform.Pos.x": 50)", 60, 32},
                                                     {R"("Meshes/Quad.tr.Pos.y": 50)", 32, 60},
                                                                                                          // "Transform" applies after ".tr": 150 scaled to 37.5.
                                                     {R"("Transform.Scale.x": 0.25, "Meshes/Quad.tr.Pos.x": 150)", 52, 32}}) {
        SCOPED_TRACE(c.transform);
        Play("gltf/quad.glb", "texel0.fs", std::string(R"(, "Meshes/Quad.tex0": -1, )") + c.transform);
        DrawFrame();
        const std::array<uint8_t, 4> moved = At(c.x, c.y);
        EXPECT_GT(moved[0] + moved[1] + moved[2], 0) << "the quad moved there";
        EndFrame();
    }
}

TEST_F(fxShader3dGl, AMirroredMeshShowsItsFrontFacesAndTheFrontFaceComesBack) {
    struct Case {
        const char* model;
        const char* transforms;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"gltf/mirrored.glb", ""},                                 // by its node's scale (-1, 1, 1)
             {"gltf/quad.glb", R"(, "Transform.Scale.x": -1)"},         // by the model transform
             {"gltf/quad.glb", R"(, "Meshes/Quad.tr.Scale.y": -1)"},    // by the mesh's transform
             {"gltf/mirrored.glb", R"(, "Transform.Scale.y": -1)"}}) { // mirrored twice
        SCOPED_TRACE(std::string(c.model) + c.transforms);
        Play(c.model, "facing.fs", c.transforms);
        DrawFrame();
        EXPECT_PIXEL_NEAR(At(32, 32), 0, 255, 0, 255);
        EXPECT_EQ(GlInteger(GL_FRONT_FACE), GL_CCW);
        EndFrame();
    }
}

TEST_F(fxShader3dGl, ADrivenMappingFollowsItsMeshThroughAReload) {
    fxShader3d& effect = Play("gltf/two-meshes.glb", "texel0.fs",
        R"(, "_apAttribDrivers": [{"_eType": 2, "_attribName": "Meshes/Left.tex0", "_fMin": -1, "_fMax": -1}])");
    DrawFrame();
    EXPECT_PIXEL_NEAR(At(18, 32), 255, 0, 0, 255) << "Left's own picture";
    EndFrame();
    // "Left" is the second mesh now, at x 25, with the green picture of that file's second material.
    effect.modelFile = "gltf/two-meshes-swapped.glb";
    effect.LoadModel();
    effect.ApplyDrivers();
    DrawFrame();
    EXPECT_PIXEL_NEAR(At(46, 32), 0, 255, 0, 255);
    EXPECT_EQ(effect.meshSlots[1].textureMap[0], -1);
    EndFrame();
}

} // namespace shader_3d_gl
