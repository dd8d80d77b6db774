// The reveal fog's light buffer read back: the loader's block, this frame's
// or the previous one's by the drawing order, found in an enclosing timeline
// too, zeros without a loader, one buffer through a stop and a start.
#include "veltrions/tesmar/fxRevealFog/fxRevealFog.h"

#include "nimbar/sequence/SequenceItem.h"
#include "nimbar/sequence/SequenceTrack.h"
#include "nimbar/sequence/fxSequence.h"
#include "veltrions/tesmar/RevealTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace buffer_test;

namespace {

// Plays small timelines holding a fog and a loader, draws frames, and compares the fog's uniform
// buffer byte for byte with the loader's light array. The item builders write the timeline's JSON,
// and the fog finds its loader through the name given there. ReadBlock and BlockOf bring the GPU
// side and the CPU side to the same form, a vector of this size. The size is 24 lights of 272
// bytes each, and the static_assert in BlockOf ties it to the real array.
constexpr size_t kBlockBytes = 6528;

std::string Fog(const std::string& loader) {
    return Item("fxRevealFog", R"("Name": "Fog", "Shaders/Vertex": "shader/test/3d/model.vs",
        "Shaders/Fragment": "shader/test/3d/lightblock.fs", "!Gltf": "gltf/quad.glb", "Lights FxGLTFLoader": ")" +
                                   loader + "\"");
}

std::string Loader(const char* className = "fxGLTFLoader") {
    return Item(className, R"("Name": "Loader", "!GLTF": "gltf/lights.glb")");
}

std::vector<uint8_t> ReadBlock(const fxRevealFog& fog) {
    // The 0xEE filling keeps a fog without a buffer from passing for one whose block is all zeros.
    std::vector<uint8_t> bytes(kBlockBytes, 0xEE);
    if (fog.lightBuffer) glGetNamedBufferSubData(fog.lightBuffer, 0, kBlockBytes, bytes.data());
    return bytes;
}

std::vector<uint8_t> BlockOf(const fxGLTFLoader& loader) {
    static_assert(sizeof(loader.shader.lights) == kBlockBytes);
    std::vector<uint8_t> bytes(kBlockBytes);
    std::memcpy(bytes.data(), loader.shader.lights.data(), kBlockBytes);
    return bytes;
}

class fxRevealFogGl : public reveal_test::RevealGl {};

} // namespace

TEST_F(fxRevealFogGl, CopiesTheLoadersBlockOfThisFrameWhenDrawnAfterItAndOfTheLastFrameBefore) {
    for (bool fogFirst : {false, true}) {
        SCOPED_TRACE(fogFirst);
        // The order in the track is the drawing order, so the two item indices below swap with it.
        Play(Timeline(fogFirst ? Fog("Loader") + "," + Loader() : Loader() + "," + Fog("Loader")));
        auto& fog = EffectAt<fxRevealFog>(fogFirst ? 0 : 1);
        auto& loader = EffectAt<fxGLTFLoader>(fogFirst ? 1 : 0);
        ASSERT_EQ(fog.GetLoader(), &loader);
        DrawFrame();
        EndFrame();
        const std::vector<uint8_t> firstFrame = BlockOf(loader);
        // A driver's change of the first light's colour reaches the loader's next block.
        loader.lightParams[0].colorIntensity = {0.25f, 0.5f, 0.75f, 1.0f};
        DrawFrame();
        EndFrame();
        // Without a difference between the two frames' blocks, the next check could not tell this
        // frame's from the last one's.
        EXPECT_NE(BlockOf(loader), firstFrame);
        // A fog drawn first copies before the loader has filled its block for this frame, so after
        // two frames it still holds the block of the first.
        EXPECT_EQ(ReadBlock(fog), fogFirst ? firstFrame : BlockOf(loader));
    }
}

TEST_F(fxRevealFogGl, FindsALoaderOfTheEnclosingTimelineButNoOtherClassOfThatName) {
    Play(TimelineOfTracks(Track(Loader()) + "," +
                          Track(Item("fxSequence", R"("Name": "Nest", "Sequence File": "nest/reveal-fog.seq")"))));
    // Item 0 of track 1: the loader has track 0 to itself, outside the nested sequence.
    auto& nest = EffectAt<fxSequence>(0, 1);
    auto& fog = dynamic_cast<fxRevealFog&>(*nest.nested.tracks.at(0)->items.at(0).effect);
    // The link is read after a fresh start, with the outer timeline and its loader already in
    // place.
    fog.SetState(0);
    fog.SetState(1);
    EXPECT_EQ(fog.GetLoader(), &EffectAt<fxGLTFLoader>(0));

    // The name matches but the class does not, so the link must stay null.
    Play(Timeline(Item("fxImage", R"("Name": "Loader")") + "," + Fog("Loader")));
    EXPECT_EQ(EffectAt<fxRevealFog>(1).GetLoader(), nullptr);
}

TEST_F(fxRevealFogGl, WithoutALoaderReadsTwentyFourDisabledLightsAndKeepsOneBufferThroughAStopAndStart) {
    // A loader is present under another name, so a fog that fell back on just any loader would
    // fail here.
    Play(Timeline(Loader() + "," + Fog("Nothing Named So")));
    auto& fog = EffectAt<fxRevealFog>(1);
    DrawFrame();
    EndFrame();
    EXPECT_EQ(ReadBlock(fog), std::vector<uint8_t>(kBlockBytes, 0));
    GLint bound = 0;
    glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, 4, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), fog.lightBuffer) << "its own block, not the loader's";
    // The name is kept because the stop sets lightBuffer to 0, and glIsBuffer needs the old one to
    // show that it was deleted.
    const GLuint first = fog.lightBuffer;
    fog.SetState(0);
    EXPECT_EQ(fog.lightBuffer, 0u);
    EXPECT_FALSE(glIsBuffer(first));
    SetWarp(2.0f, 10.0f);
    fog.SetState(1);
    // Starting twice without a stop between must still leave a live buffer.
    fog.SetState(1);
    // The offset is the warp's start plus MeshStart lengths along -z: -(2 + 3 * 10) = -32.
    EXPECT_EQ(fog.meshStartOffset, glm::vec3(0.0f, 0.0f, -32.0f)) << "the first repeated room, MeshStart 3";
    EXPECT_NE(fog.lightBuffer, 0u);
    EXPECT_TRUE(glIsBuffer(fog.lightBuffer));
    // The binding belongs to the GL context and not to the fog, so it is cleared by hand.
    glBindBufferBase(GL_UNIFORM_BUFFER, 4, 0);
}
