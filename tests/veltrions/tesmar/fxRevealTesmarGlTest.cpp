// The reveal scene effect drawing tests/data's reveal-room.glb (see
// tools/make_reveal.py) from the +x side: its copies along the warp, a
// screen showing another effect's picture, and the lights of each copy.
#include "veltrions/tesmar/fxRevealTesmar/fxRevealTesmar.h"

#include "nimbar/core/Log.h"
#include "veltrions/tesmar/RevealTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace buffer_test;

namespace {

// Plays the reveal effect on a small room model, then reads pixels at points in the scene or looks
// at the state the frame left in the effect. The warp's start and length set where copies stand:
// copy n lies at z = -(start + n * length), counted from MeshStart. Since the lights, the posters
// and the mesh flags are changed while copies are drawn, what remains after DrawFrame tells how
// many copies there were and how the last one was lit. SetWarp comes before the frame that depends
// on it.
constexpr const char* kModel = R"("!GLTF": "gltf/reveal-room.glb", "DebugMode": 10, "Env intensity": 0)";

class fxRevealTesmarGl : public reveal_test::RevealGl {
protected:
    // The text in more is joined on after a comma, so it must hold at least one attribute. A later
    // call plays a new timeline, so take the effect anew from its return value.
    fxRevealTesmar& PlayReveal(const std::string& more) {
        Play(Timeline(Item("fxRevealTesmar", std::string(kModel) + ", " + more)));
        return EffectAt<fxRevealTesmar>(0);
    }
    GltfMesh& Mesh(fxRevealTesmar& effect, const std::string& name) {
        for (const auto& mesh : effect.model.tree.meshes)
            if (mesh->name == name) return *mesh;
        // A missing name fails the test but still returns a mesh, because a reference is needed;
        // the model must therefore have at least one.
        ADD_FAILURE() << name;
        return *effect.model.tree.meshes[0];
    }
    // The index also serves for meshParams, which runs parallel to the tree's meshes; -1 means no
    // such name.
    int MeshIndex(fxRevealTesmar& effect, const std::string& name) {
        for (size_t i = 0; i < effect.model.tree.meshes.size(); ++i)
            if (effect.model.tree.meshes[i]->name == name) return static_cast<int>(i);
        return -1;
    }
};

// The poster's shift after a frame: Poster dec along (0, 0.6, 0.8) per copy drawn.
float PosterShiftInDecs(fxRevealTesmar& effect) {
    const glm::vec4 moved = effect.posters.at(0).mesh->modelMatrix[3];
    // With a Poster dec of 0.03, three copies move the poster 3 * 0.8 * 0.03 = 0.072 in z, and
    // dividing by 0.024 gives 3 back. This needs a poster that starts at z 0 and a Poster dec
    // other than 0.
    return moved.z / (0.8f * effect.posterDec);
}

int CountLogLines(const std::string& text) {
    const std::string log = Log::Get().GetText();
    int count = 0;
    // The search goes on one character after each hit, so it counts occurrences of the text, even
    // two on one line.
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
    return count;
}

} // namespace

TEST_F(fxRevealTesmarGl, DrawsItsCopiesOneWarpLengthApartAndTheTvOnlyFromTheSecondCopy) {
    SetWarp(2.0f, 10.0f);
    PlayReveal(R"("MeshStart": 1, "MeshCount": 3)");
    DrawFrame();
    // With start 2 and length 10, copy 1 stands at -(2 + 10) = -12, and copies 2 and 3 at -22 and
    // -32.
    for (float z : {-12.0f, -22.0f, -32.0f}) {
        SCOPED_TRACE(z);
        EXPECT_PIXEL_NEAR(At({0, 0, z}), 255, 0, 0, 255);
    }
    EXPECT_PIXEL_NEAR(At({0, 0, -42}), 0, 0, 0, 255) << "no fourth copy";
    EXPECT_PIXEL_NEAR(At({0, 6, -12}), 0, 0, 0, 255) << "the TV screen is hidden in the first copy";
    EXPECT_PIXEL_NEAR(At({0, 6, -22}), 0, 255, 0, 255);
    EXPECT_PIXEL_NEAR(At({0, 6, -32}), 0, 255, 0, 255);
    EndFrame();
}

TEST_F(fxRevealTesmarGl, WithoutAWarpLengthDrawsNothingAndLeavesTheModelButWithNoCopySynchronises) {
    // A length of 0 or less ends the drawing before the mesh parameters reach the model. A count
    // of 0 or less comes later, so the parameters are applied and just no copy follows.
    const struct {
        float warpLength;
        int meshCount;
        bool synchronised;
    } cases[] = {{0.0f, 3, false}, {-5.0f, 3, false}, {10.0f, 0, true}, {10.0f, -2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.warpLength << " " << c.meshCount);
        SetWarp(0.0f, c.warpLength);
        fxRevealTesmar& effect = PlayReveal(R"("MeshCount": )" + std::to_string(c.meshCount));
        const int marker = MeshIndex(effect, "Marker");
        ASSERT_GE(marker, 0);
        // This hides the mesh in the parameters alone; its own flag changes only if the frame
        // synchronises the two.
        effect.meshParams[marker].visible = false;
        DrawFrame();
        EXPECT_EQ(effect.model.lastDraw.primitivesDrawn, 0);
        EXPECT_EQ(Mesh(effect, "Marker").visible, !c.synchronised);
        EXPECT_PIXEL_NEAR(At({0, 0, 0}), 0, 0, 0, 255);
        EndFrame();
    }
}

TEST_F(fxRevealTesmarGl, DrawsAtMostSixtyFourCopiesAndSaysSoOnce) {
    SetWarp(0.0f, 10.0f);
    fxRevealTesmar& effect = PlayReveal(R"("MeshCount": 1000, "Poster dec": 0.01)");
    DrawFrame();
    // The poster moves once per copy, so its shift of 64 * 0.8 * 0.01 = 0.512 gives the count
    // without looking for 64 rooms in the picture.
    EXPECT_NEAR(PosterShiftInDecs(effect), 64.0f, 1e-3f);
    EndFrame();
    DrawFrame();
    EndFrame();
    EXPECT_EQ(CountLogLines("[fxRevealTesmar]"), 1);
    EXPECT_EQ(effect.meshCount, 1000) << "the stored value stays";
}

TEST_F(fxRevealTesmarGl, AScreenShowsTheBufferEffectItNamesUnlit) {
    SetWarp(0.0f, 22.0f);
    Play(Timeline(Item("fxBufferDisplay", R"("Name": "Screen", "SizePixel.x": 16, "SizePixel.y": 16,
            "KeepRatio": false, "Clear": true, "BackColor.r": 0.2, "BackColor.g": 0.6, "BackColor.b": 0.4,
            "BackColor.a": 1)") +
                  "," + Item("fxBufferDefault", R"("Mode": 1)") + "," +
                  Item("fxRevealTesmar", std::string(kModel) + R"(, "MeshStart": 1, "TV Screen 0.TexRef": "Screen")")));
    DrawFrame();
    // The buffer's clear colour comes back unchanged, 0.2 * 255 = 51, 0.6 * 255 = 153 and 0.4 *
    // 255 = 102, so no lighting was applied to the screen.
    EXPECT_PIXEL_NEAR(At({0, -6, -22}), 51, 153, 102, 255);
    EndFrame();
}

TEST_F(fxRevealTesmarGl, LightsEachCopyWithItsOwnLampsAndTheirDuplicatesNearTheRoomsEnds) {
    const glm::vec3 near(0, 0, -50), origin(0, 0, 0);
    // A duplicate lies one warp length away in z and is moved in y by the offset of 1, down
    // towards the previous copy and up towards the next.
    const glm::vec3 toPrevious(0, -1, 10), toNext(0, 1, -10);
    const struct {
        glm::vec3 position;
        float range;
        bool duplicate;
        // The range decides which ends a lamp reaches: 5 from z -50 reaches one, while 60 goes
        // past z 0 as well and gives both duplicates. A negative range gives none.
        std::vector<glm::vec3> moves; // of the block's copies after the first, in order
    } cases[] = {
        {near, 5.0f, true, {toPrevious}},
        {near, 60.0f, true, {toPrevious, toNext}},
        {near, -1.0f, true, {}},
        {origin, 5.0f, true, {toNext}},
        {near, 5.0f, false, {}},
    };
    SetWarp(2.0f, 10.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position.z << " range " << c.range << " duplicate " << c.duplicate);
        fxRevealTesmar& effect = PlayReveal(std::string(R"("MeshStart": 1, "MeshCount": 3, "DuplicatedLight y offset": 1,
            "Duplicate lights": )") + (c.duplicate ? "true" : "false"));
        effect.lightParams[0].transform.position = c.position;
        effect.lightParams[0].range = c.range;
        DrawFrame();
        EndFrame();
        ASSERT_EQ(effect.model.tree.lights.size(), 1u) << "the duplicates are gone after each copy";
        // Copies 1 to 3 are drawn, and the last stands at -(2 + 3 * 10) = -32. The block read
        // below is the one filled for it.
        const glm::vec3 lastCopy(0, 0, -32);
        int lamps = 0;
        for (const SceneLight& light : effect.shader.lights) lamps += std::string(light._mName) == "Lamp";
        ASSERT_EQ(lamps, 1 + static_cast<int>(c.moves.size()));
        // Shifts that added up over the copies would give -12 - 22 - 32 = -66 in z instead of -32.
        EXPECT_EQ(effect.shader.lights[0]._vPos, c.position + lastCopy) << "moved by the last copy alone";
        for (size_t k = 0; k < c.moves.size(); ++k)
            EXPECT_EQ(effect.shader.lights[k + 1]._vPos, c.position + lastCopy + c.moves[k]) << k;
    }
    // The posters of the last of three copies are three shifts along.
    EXPECT_NEAR(PosterShiftInDecs(EffectAt<fxRevealTesmar>(0)), 3.0f, 1e-3f);
}
