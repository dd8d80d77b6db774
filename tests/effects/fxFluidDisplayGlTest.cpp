// The fluid display effect in a played timeline on "Default".
#include "nimbar/effects/fxFluidDisplay.h"

#include "effects/VectorEffectTestSupport.h"
#include "nimbar/effects/fxBufferDisplay.h"
#include "nimbar/vector/fluid/FluidDisplay.h"
#include "nimbar/vector/fluid/FluidPrograms.h"
#include "vector/fluid/FluidGlFixture.h"

#include <gtest/gtest.h>

using namespace buffer_test;
using namespace vector_effect_test;

namespace {

glm::vec4 Texel(Framebuffer& target, int x, int y) { return FluidGlFixture::Read(target, x, y); }

// "Default"'s fluid display, made on first access, with dye 1, a flow to the
// right and a pressure in both sets.
FluidDisplay& SeededDisplay() {
    // Passing true makes the display if it does not exist yet; later calls get the same one and
    // seed it again.
    auto* d = dynamic_cast<FluidDisplay*>(RenderBuffer::Default.GetDisplay(DisplayKind_Fluid, true));
    EXPECT_NE(d, nullptr);
    for (FluidTarget t : {FluidTarget_Dye, FluidTarget_Final, FluidTarget_Velocity, FluidTarget_Pressure}) {
        Framebuffer& target = d->GetTarget(t);
        const glm::vec4 value = t == FluidTarget_Velocity   ? glm::vec4(5, 0, 0, 0)
                                : t == FluidTarget_Pressure ? glm::vec4(3, 0, 0, 0)
                                                            : glm::vec4(1.0f);
        // Seeding and swapping twice fills both sets and leaves the original one current, so a
        // pass finds the value whichever set it reads.
        for (int set = 0; set < 2; ++set) {
            FluidGlFixture::SeedUniform(target, value);
            target.Swap();
        }
    }
    return *d;
}

class fxFluidDisplayGl : public BufferEffectGl {
protected:
    void TearDown() override {
        BufferEffectGl::TearDown();
        // The sequences are locals of the test bodies and are gone by now, so no user of the
        // programs may still be counted.
        EXPECT_EQ(FluidPrograms::GetUserCount(), 0);
    }
};

} // namespace

TEST_F(fxFluidDisplayGl, BothClearsStartFromBlackDyeAndStillFluidAtEachStart) {
    // With density diffusion at 0 the seeded dye stays at 1 through a step, which the 1e-4
    // tolerance further down relies on.
    auto sequence = PlayedSequence(Tracks({Item("fxFluidDisplay", R"j("Name": "Fluid",
        "Clear color (at start)": true, "Clear speed (at start)": true, "Density diffusion": 0)j")}));
    auto& effect = Find<fxFluidDisplay>(*sequence, "Fluid");
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        RenderBuffer::BeginFrame(0.1f, false);
        RenderBuffer::Bind(nullptr);
        FluidDisplay& d = SeededDisplay();
        // The first pass covers the start made by the sequence itself. By the second pass
        // firstUpdate is already false, so OnPlay has to arm the clears again.
        if (start == 1) effect.OnPlay(); // the item starts again
        sequence->Update(0.1f);
        EXPECT_FALSE(effect.firstUpdate);
        ExpectColor(ReadColor(DefaultId(), 32, 32), {0, 0, 0, 1});
        EXPECT_FLOAT_EQ(Texel(d.GetTarget(FluidTarget_Dye), 10, 10).r, 0.0f);
        EXPECT_FLOAT_EQ(Texel(d.GetTarget(FluidTarget_Final), 10, 10).g, 0.0f);
        // Still fluid without pressure stays that way through the step, so the zeros can be read
        // after the update, at the left edge as well as further in.
        for (int x : {0, 3, 7}) {
            EXPECT_FLOAT_EQ(Texel(d.GetTarget(FluidTarget_Velocity), x, 3).x, 0.0f) << x;
            EXPECT_FLOAT_EQ(Texel(d.GetTarget(FluidTarget_Pressure), x, 3).x, 0.0f) << x;
        }
        EndFrame();

        // Later updates of the same run clear nothing.
        RenderBuffer::BeginFrame(0.1f, false);
        // Dye, flow and pressure are put back first, so a repeated clear would show as dye 0
        // instead of 1.
        SeededDisplay();
        sequence->Update(0.1f);
        EXPECT_NEAR(Texel(d.GetTarget(FluidTarget_Dye), 32, 32).r, 1.0f, 1e-4f);
        EndFrame();
    }
}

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
    // The effect has already stepped the fluid in Update. Ending the frame must neither step it
    // again nor put the default parameters back, as it does for a display that no effect rendered.
    EndFrame();
    EXPECT_EQ(d.GetStepCount(), 1) << "the buffer does not render it a second time";
    EXPECT_FLOAT_EQ(d.params.vorticity, 5.0f);
}

TEST_F(fxFluidDisplayGl, TheBufferAloneRendersItsFluidWithTheDefaults) {
    RenderBuffer::BeginFrame(0.1f, false);
    RenderBuffer::Bind(nullptr);
    FluidDisplay& d = SeededDisplay();
    // This value is there to be overwritten: ending the frame renders with the defaults, where
    // vorticity is 30, so 5 must not survive.
    d.params.vorticity = 5.0f;
    EndFrame();
    EXPECT_EQ(d.GetStepCount(), 1);
    EXPECT_FLOAT_EQ(d.params.vorticity, 30.0f);
}

TEST_F(fxFluidDisplayGl, ABufferEffectsFluidSetupSizesItsDisplay) {
    auto sequence = PlayedSequence(Tracks({Item("fxBufferDisplay", R"("Name": "Pool", "Fluid/Enabled": true,
        "Fluid/SimResolution": 0.5, "Fluid/ColorResolution": 0.25, "Fluid/SunrayResolution": 0,
        "Fluid/BloomIterations": 2)")}));
    RenderBuffer& buffer = *Find<fxBufferDisplay>(*sequence, "Pool").GetRenderBuffer();
    auto* d = dynamic_cast<FluidDisplay*>(buffer.GetDisplay(DisplayKind_Fluid, true)); // made on first access
    ASSERT_NE(d, nullptr);
    // The resolutions are fractions of the buffer's size: at a width of 64, 0.5 gives 32 and 0.25
    // gives 16. A sunray resolution of 0 leaves that target uncreated, and two bloom iterations
    // give a chain of two.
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
    // The setup has to come before Create, because GetDisplayBits then includes the fluid display
    // and Create makes it with these values.
    buffer.SetDisplaySetup(DisplayKind_Fluid, &setup); // requests display 1
    buffer.Create("Pool", 64, 64, buffer.GetDisplayBits(), 0x401);
    // Passing false does not make a missing display, so a result here proves that Create made it.
    // Its velocity width is 0.25 of 64, which is 16.
    auto* d = dynamic_cast<FluidDisplay*>(buffer.GetDisplay(DisplayKind_Fluid, false));
    ASSERT_NE(d, nullptr) << "made with the buffer";
    EXPECT_EQ(d->GetTarget(FluidTarget_Velocity).GetWidth(), 16);
}
