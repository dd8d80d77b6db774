// The fluid display effect in a played timeline on "Default".
#include "nimbar/effects/vector/fxFluidDisplay.h"

#include "effects/vector/VectorEffectTestSupport.h"
#include "nimbar/effects/buffers/fxBufferDisplay.h"
#include "nimbar/vector/fluid/FluidDisplay.h"
#include "nimbar/vector/fluid/FluidPrograms.h"
#include "vector/fluid/FluidGlFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace buffer_test;
using namespace vector_effect_test;

namespace {

// Reads one texel back from the target as floats, so the values can be compared without the
// rounding of an 8-bit pixel.
glm::vec4 Texel(Framebuffer& target, int x, int y) { return FluidGlFixture::Read(target, x, y); }

// "Default"'s fluid display, made on first access, with dye 1, a flow to the
// right and a pressure in both sets.
FluidDisplay& SeededDisplay() {
    // The true argument creates the display on first access. Later calls in the same test are
    // expected to return the same object, which lets a reference taken in one frame still be used
    // in the next.
    auto* d = dynamic_cast<FluidDisplay*>(RenderBuffer::Default.GetDisplay(DisplayKind_Fluid, true));
    EXPECT_NE(d, nullptr);
    for (FluidTarget t : {FluidTarget_Dye, FluidTarget_Final, FluidTarget_Velocity, FluidTarget_Pressure}) {
        Framebuffer& target = d->GetTarget(t);
        const glm::vec4 value = t == FluidTarget_Velocity   ? glm::vec4(5, 0, 0, 0)
                                : t == FluidTarget_Pressure ? glm::vec4(3, 0, 0, 0)
                                                            : glm::vec4(1.0f);
        // Seeding and swapping twice reaches both halves of the double-buffered target and leaves
        // the pair in the order it began with. If only one half were seeded, a step that swaps
        // could read old contents.
        for (int set = 0; set < 2; ++set) {
            FluidGlFixture::SeedUniform(target, value);
            target.Swap();
        }
    }
    return *d;
}

// Checks after every test that the shared fluid programs have no users left. The base TearDown has
// to run first, because the count is only expected to reach zero once the fixture has been taken
// down.
class fxFluidDisplayGl : public BufferEffectGl {
protected:
    void TearDown() override {
        BufferEffectGl::TearDown();
        EXPECT_EQ(FluidPrograms::GetUserCount(), 0);
    }
};

} // namespace

// The seed puts dye 1, flow 5 and pressure 3 into the display before the update, so a zero read
// afterwards can only come from the clears. Density diffusion is 0 so that fading cannot be
// mistaken for a clear: in the second frame of each pass the reseeded dye must still read 1.
TEST_F(fxFluidDisplayGl, BothClearsStartFromBlackDyeAndStillFluidAtEachStart) {
    auto sequence = PlayedSequence(Tracks({Item("fxFluidDisplay", R"j("Name": "Fluid",
        "Clear color (at start)": true, "Clear speed (at start)": true, "Density diffusion": 0)j")}));
    auto& effect = Find<fxFluidDisplay>(*sequence, "Fluid");
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        RenderBuffer::BeginFrame(0.1f, false);
        RenderBuffer::Bind(nullptr);
        FluidDisplay& d = SeededDisplay();
        // OnPlay arms firstUpdate again and the next Update consumes it. Without this call the
        // second pass would count as a later update of the same run, and nothing would be cleared.
        if (start == 1) effect.OnPlay(); // the item starts again
        sequence->Update(0.1f);
        EXPECT_FALSE(effect.firstUpdate);
        ExpectColor(ReadColor(DefaultId(), 32, 32), {0, 0, 0, 1});
        EXPECT_FLOAT_EQ(Texel(d.GetTarget(FluidTarget_Dye), 10, 10).r, 0.0f);
        EXPECT_FLOAT_EQ(Texel(d.GetTarget(FluidTarget_Final), 10, 10).g, 0.0f);
        // These columns are the left edge, the middle and the right edge of the 8 x 8 simulation
        // grid, so a clear that missed a border would show.
        for (int x : {0, 3, 7}) {
            EXPECT_FLOAT_EQ(Texel(d.GetTarget(FluidTarget_Velocity), x, 3).x, 0.0f) << x;
            EXPECT_FLOAT_EQ(Texel(d.GetTarget(FluidTarget_Pressure), x, 3).x, 0.0f) << x;
        }
        EndFrame();

        // Later updates of the same run clear nothing.
        RenderBuffer::BeginFrame(0.1f, false);
        SeededDisplay();
        sequence->Update(0.1f);
        EXPECT_NEAR(Texel(d.GetTarget(FluidTarget_Dye), 32, 32).r, 1.0f, 1e-4f);
        EndFrame();
    }
}

// Vorticity 5 and 3 iterations differ from the declared defaults of 30 and 20, so finding them in
// the display's params proves that the effect wrote them. The step count is read on both sides of
// EndFrame: a second render by the buffer would make it 2 and, as the next test shows, put
// vorticity back to 30.
TEST_F(fxFluidDisplayGl, RendersAtItsPlaceWithItsParamsAndNotAgainAtTheBind) {
    auto sequence = PlayedSequence(Tracks({Item("fxFluidDisplay", R"("Name": "Fluid", "Vorticity": 5,
        "Pressure iterations": 3)")}));
    RenderBuffer::BeginFrame(0.1f, false);
    RenderBuffer::Bind(nullptr);
    FluidDisplay& d = SeededDisplay();
    sequence->Update(0.1f);
    EXPECT_EQ(d.GetStepCount(), 1);
    EXPECT_FLOAT_EQ(d.params.vorticity, 5.0f);
    EXPECT_EQ(d.params.pressureIterations, 3);
    ExpectColor(ReadColor(DefaultId(), 32, 32), {1, 1, 1, 1}); // the image replaced "Default"'s colour
    EndFrame();
    EXPECT_EQ(d.GetStepCount(), 1) << "the buffer does not render it a second time";
    EXPECT_FLOAT_EQ(d.params.vorticity, 5.0f);
}

TEST_F(fxFluidDisplayGl, TheBufferAloneRendersItsFluidWithTheDefaults) {
    RenderBuffer::BeginFrame(0.1f, false);
    RenderBuffer::Bind(nullptr);
    FluidDisplay& d = SeededDisplay();
    // A leftover value set by hand. With no effect in the frame, EndFrame has to render the fluid
    // itself, and it must replace this 5 with the default 30 rather than reuse it.
    d.params.vorticity = 5.0f;
    EndFrame();
    EXPECT_EQ(d.GetStepCount(), 1);
    EXPECT_FLOAT_EQ(d.params.vorticity, 30.0f);
}

// The resolutions are fractions of the buffer's size: of 64 texels, 0.5 gives a velocity target 32
// wide and 0.25 a dye target 16 wide. A sunray resolution of 0 leaves that target uncreated, and
// two bloom iterations give a chain of two.
TEST_F(fxFluidDisplayGl, ABufferEffectsFluidSetupSizesItsDisplay) {
    auto sequence = PlayedSequence(Tracks({Item("fxBufferDisplay", R"("Name": "Pool", "Fluid/Enabled": true,
        "Fluid/SimResolution": 0.5, "Fluid/ColorResolution": 0.25, "Fluid/SunrayResolution": 0,
        "Fluid/BloomIterations": 2)")}));
    RenderBuffer& buffer = *Find<fxBufferDisplay>(*sequence, "Pool").GetRenderBuffer();
    auto* d = dynamic_cast<FluidDisplay*>(buffer.GetDisplay(DisplayKind_Fluid, true)); // made on first access
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetTarget(FluidTarget_Velocity).GetWidth(), 32);
    EXPECT_EQ(d->GetTarget(FluidTarget_Dye).GetWidth(), 16);
    EXPECT_FALSE(d->GetTarget(FluidTarget_Sunray).IsCreated());
    EXPECT_EQ(d->GetBloomChain().size(), 2u);
    EXPECT_EQ(d->GetSetup().enabled, 1);
}

TEST_F(fxFluidDisplayGl, ADisplayRequestedAtCreationReadsItsSetupToo) {
    FluidDisplaySetup setup;
    setup.enabled = 1;
    setup.simResolution = 0.25f;
    RenderBuffer buffer;
    // Has to come before Create, since GetDisplayBits is passed to it and must already include the
    // fluid display.
    buffer.SetDisplaySetup(DisplayKind_Fluid, &setup); // requests display 1
    buffer.Create("Pool", 64, 64, buffer.GetDisplayBits(), 0x401);
    // False asks only for a display that already exists, so a non-null result shows that Create
    // made it. Its width of 16 is 64 x 0.25, which shows that the setup was read at that point.
    auto* d = dynamic_cast<FluidDisplay*>(buffer.GetDisplay(DisplayKind_Fluid, false));
    ASSERT_NE(d, nullptr) << "made with the buffer";
    EXPECT_EQ(d->GetTarget(FluidTarget_Velocity).GetWidth(), 16);
}

namespace {

// An effect feeding its source into "Default"'s still, black fluid, whose
// image is the dye itself (no relief, bloom or rays) and whose flow is not
// reshaped (no pressure, no swirl).
constexpr const char* kFedFluid = R"j("Name": "Fluid", "Clear color (at start)": true,
    "Clear speed (at start)": true, "Density diffusion": 0, "Velocity diffusion": 0, "Shading": false,
    "Pressure": 0, "Pressure iterations": 0, "Vorticity": 0,
    "Bloom/Intensity": 0, "Sunrays/Weight": 0, "DebugSplat/Enabled": true, "DebugSplat/Color.r": 1,
    "DebugSplat/Color.g": 0.5, "DebugSplat/Color.b": 0, "DebugSplat/Radius": 0.2, "DebugSplat/Force": 10)j";

// What one frame of 0.1 s left under the source.
struct FedFrame {
    // Belongs to "Default"; the frame only borrows it.
    FluidDisplay* display;
    glm::ivec2 at;   // the source's texel of "Default" (64 x 64) and of the dye
    glm::vec4 dye;   // the dye there
    glm::vec4 flow;  // the flow at the simulation's (8 x 8) texel there
};

// Begins a frame and plays `effect`'s sequence 0.1 s into it (EndFrame is the caller's).
FedFrame PlayFedFrame(Sequence& sequence, const fxFluidDisplay& effect) {
    RenderBuffer::BeginFrame(0.1f, false);
    RenderBuffer::Bind(nullptr);
    FluidDisplay& d = SeededDisplay();
    sequence.Update(0.1f);
    const glm::ivec2 at(effect.GetSplatSource(effect.localTime).point * 64.0f);
    return {&d, at, Texel(d.GetTarget(FluidTarget_Dye), at.x, at.y),
            Texel(d.GetTarget(FluidTarget_Velocity), at.x / 8, at.y / 8)};
}

} // namespace

// With colour (1, 0.5, 0) the source leaves 1 x 5 x 0.1 = 0.5 red and 0.25 green. Since shading,
// bloom and rays are off, "Default" must show those same values. Texel (2, 60) is a fair distant
// probe because the source stays at or below y 0.2, about row 12.
TEST_F(fxFluidDisplayGl, ItsSourceDropsDyeAndPushesTheFlowUpwardsUnderItsPointOnly) {
    auto sequence = PlayedSequence(Tracks({Item("fxFluidDisplay", kFedFluid)}));
    const FedFrame frame = PlayFedFrame(*sequence, Find<fxFluidDisplay>(*sequence, "Fluid"));
    FluidDisplay& d = *frame.display;
    const glm::ivec2 at = frame.at;
    // Colour x 5 a second, for 0.1 s.
    const glm::vec4 dye = frame.dye;
    EXPECT_NEAR(dye.r, 0.5f, 0.02f);
    EXPECT_NEAR(dye.g, 0.25f, 0.02f);
    EXPECT_NEAR(dye.b, 0.0f, 1e-4f);
    ExpectColor(ReadColor(DefaultId(), at.x, at.y), {0.5f, 0.25f, 0, 1});
    EXPECT_FLOAT_EQ(Texel(d.GetTarget(FluidTarget_Dye), 2, 60).r, 0.0f) << "far from the source";
    EXPECT_GT(frame.flow.y, 0.0f);
    EndFrame();

    // A still frame steps nothing, so it feeds nothing either.
    RenderBuffer::BeginFrame(0.0f, true);
    // The display is not reseeded here, so the dye of the previous frame is still in place and any
    // further feeding would raise it above that value.
    sequence->Update(0.0f);
    EXPECT_NEAR(Texel(d.GetTarget(FluidTarget_Dye), at.x, at.y).r, dye.r, 1e-4f);
    EndFrame();
}

TEST_F(fxFluidDisplayGl, ASourceValueThatIsNotFiniteFeedsNothingAndLeavesTheFieldsUsable) {
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        float radius, force, red;
        bool dyeArrives, flowPushed; // the half whose values are all finite still goes in
    };
    // The radius shapes both the dye and the push, so a bad one stops both. A bad force stops only
    // the push and a bad colour only the dye.
    for (const Case& c : {Case{"radius NaN", nan, 10, 1, false, false}, Case{"radius infinite", inf, 10, 1, false, false},
                          Case{"force NaN", 0.2f, nan, 1, true, false}, Case{"colour infinite", 0.2f, 10, inf, false, true}}) {
        SCOPED_TRACE(c.name);
        auto sequence = PlayedSequence(Tracks({Item("fxFluidDisplay", kFedFluid)}));
        auto& effect = Find<fxFluidDisplay>(*sequence, "Fluid");
        // Set on the fields after loading, because JSON has no literal for NaN or infinity.
        effect.DebugSplatRadius = c.radius;
        effect.DebugSplatForce = c.force;
        effect.DebugSplatColor.r = c.red;
        const FedFrame frame = PlayFedFrame(*sequence, effect);
        const glm::vec4 dye = frame.dye, flow = frame.flow;
        // This check is needed beside the flow comparison below: NaN > 0 is false, so a poisoned
        // flow would otherwise pass in the cases that expect no push.
        EXPECT_TRUE(std::isfinite(dye.r) && std::isfinite(flow.x) && std::isfinite(flow.y));
        EXPECT_NEAR(dye.r, c.dyeArrives ? 0.5f : 0.0f, 0.02f);
        EXPECT_EQ(flow.y > 0.0f, c.flowPushed);
        EndFrame();
    }
}
