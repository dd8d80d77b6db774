// The fluid display on llvmpipe: its programs and targets, the simulation
// step's arithmetic on hand-made fields, bloom and sun rays on flat images,
// and the values that used to break the fields.
#include "nimbar/vector/fluid/FluidDisplay.h"

#include "nimbar/render/target/StencilWrite.h"
#include "nimbar/vector/factory/DisplayFactory.h"
#include "support/CountOf.h"
#include "support/NonFinite.h"
#include "vector/fluid/FluidGlFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr int kMid = 32; // the middle of the fixture's 64 x 64

// A vertical stripe of dye 1 over columns 20..23.
glm::vec4 Stripe(int x, int) { return x >= 20 && x <= 23 ? glm::vec4(1.0f) : glm::vec4(0.0f, 0.0f, 0.0f, 1.0f); }

// What the default bloom's first pass keeps of a brightness of 1.
float BloomOfWhite() {
    // The knee softens the cut at the threshold. Here it is 0.4201, so rq = 1 - (0.6 - 0.4201) =
    // 0.8201, below the upper limit of 0.8402. The curve gives 0.25 / 0.4201 x 0.8201^2 = 0.4002,
    // just above the plain cut of 1 - 0.6 = 0.4, so the curve wins.
    const float threshold = 0.6f, knee = threshold * 0.7f + 0.0001f;
    const float rq = std::clamp(1.0f - (threshold - knee), 0.0f, 2.0f * knee);
    return std::max(0.25f / knee * rq * rq, 1.0f - threshold);
}

// The default sun rays over a flat grey g: the mask's red gathered 16 times.
float SunraysOfGrey(float g) {
    // The sum starts with the pixel itself, then each gathered sample is weighted before the
    // weight decays, so the first counts fully. The weights add up to about 12.2, so a grey of 0.1
    // gives 0.1 x 1.22 x 0.7 = 0.0854.
    float sum = g, illumination = 1.0f;
    for (int i = 0; i < 16; ++i) {
        sum += g * illumination;
        illumination *= 0.95f;
    }
    return g * sum * 0.7f;
}

} // namespace

using FluidDisplayGl = FluidGlFixture;

TEST_F(FluidDisplayGl, BuildsSixteenProgramsAndLogsItsTargets) {
    FluidDisplay& d = MakeDisplay();
    EXPECT_EQ(d.GetName(), "Test.Fluid");
    for (int p = 0; p < FluidProgram_Count; ++p) {
        SCOPED_TRACE(kFluidPrograms[p].fragmentName);
        const GLuint program = FluidPrograms::Get(p).GetProgram();
        ASSERT_NE(program, 0u) << shShader::GetErrorText();
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE);
    }
    // GL answers location -1 for a uniform that the linked program does not have or does not use.
    EXPECT_GE(d.GetSlot(FluidSlot(FluidProgram_Advection, "uSource")).location, 0);
    EXPECT_GE(d.GetSlot(FluidSlot(FluidProgram_Vorticity, "curl")).location, 0);
    const std::string log = Log::Get().GetText();
    // The simulation fields have half the side of the 64 x 64 image. The bloom chain halves from
    // 32 down to 2 and ends there, so there is no Bloom05. A count of 1 also shows that no target
    // was created twice.
    for (const char* line : {"create Test.Fluid.Final 64x64", "create Test.Fluid.Dye0 64x64",
                             "create Test.Fluid.Velocity0 32x32", "create Test.Fluid.Divergence 32x32",
                             "create Test.Fluid.Curl 32x32", "create Test.Fluid.Pressure0 32x32",
                             "create Test.Fluid.Sunray 16x16", "create Test.Fluid.Temp 64x64",
                             "create Test.Fluid.Bloom00 32x32", "create Test.Fluid.Bloom04 2x2"}) {
        EXPECT_EQ(CountOf(log, line), 1) << line;
    }
    EXPECT_EQ(CountOf(log, "Bloom05"), 0);
    EXPECT_EQ(FluidPrograms::GetUserCount(), 1);
}

TEST_F(FluidDisplayGl, TwoDisplaysStepWithTheirOwnTargetsAndParameters) {
    FluidDisplay& a = MakeDisplay();
    FluidDisplay& b = MakeDisplay();
    EXPECT_EQ(FluidPrograms::GetUserCount(), 2);
    EXPECT_EQ(a.GetSlot(0).location, b.GetSlot(0).location) << "the programs are shared";
    SeedUniform(a.GetTarget(FluidTarget_Dye), glm::vec4(0.5f));
    SeedUniform(b.GetTarget(FluidTarget_Dye), glm::vec4(0.8f));
    FluidDisplayParams pa = PlainAdvection(), pb = PlainAdvection();
    // A step divides the dye by 1 + dt x diffusion. With dt 0.1, that is 1.1 for the first display
    // and 1.4 for the second.
    pa.densityDiffusion = 1.0f;
    pb.densityDiffusion = 4.0f;
    // Both are rendered before either is read, so a target or parameter shared by mistake would
    // show in the first display's result.
    a.Render(&pa, false);
    b.Render(&pb, false);
    EXPECT_NEAR(Read(a.GetTarget(FluidTarget_Final), kMid, kMid).r, 0.5f / 1.1f, 1e-4f);
    EXPECT_NEAR(Read(b.GetTarget(FluidTarget_Final), kMid, kMid).r, 0.8f / 1.4f, 1e-4f);

    displays.pop_back(); // b released and deleted
    EXPECT_EQ(FluidPrograms::GetUserCount(), 1);
    EXPECT_TRUE(FluidPrograms::IsBuilt()) << "the other display still draws with them";
    EXPECT_NEAR(Read(a.GetTarget(FluidTarget_Final), kMid, kMid).r, 0.5f / 1.1f, 1e-4f);
    a.Render(&pa, false);
    // The second step divides again: 1.1 x 1.1 = 1.21.
    EXPECT_NEAR(Read(a.GetTarget(FluidTarget_Final), kMid, kMid).r, 0.5f / 1.21f, 1e-4f);
    // The programs are counted by user, so they may go only when the last display does.
    displays.clear();
    EXPECT_FALSE(FluidPrograms::IsBuilt()) << "the last release frees them";
}

TEST_F(FluidDisplayGl, MovesADyeStripeByTheVelocityAndDividesItByTheDiffusion) {
    struct Case {
        float diffusion;
        float kept;
    };
    for (const Case& c : {Case{0.0f, 1.0f}, Case{1.0f, 1.0f / 1.1f}}) {
        SCOPED_TRACE(c.diffusion);
        FluidDisplay& d = MakeDisplay(); // dye 64 wide, grid 32 wide
        Seed(d.GetTarget(FluidTarget_Dye), Stripe);
        SeedUniform(d.GetTarget(FluidTarget_Velocity), {40.0f, 0.0f, 0.0f, 0.0f});
        FluidDisplayParams p = PlainAdvection();
        p.densityDiffusion = c.diffusion;
        d.Render(&p, false);
        // dt x v x dye width / grid width = 0.1 x 40 x 64 / 32 = 8 pixels to the right.
        Framebuffer& final = d.GetTarget(FluidTarget_Final);
        // Columns 20..23 arrive at 28..31. The next line reads the old place and the columns just
        // outside the new one, so a shift wrong by one pixel fails.
        for (int x : {28, 29, 31}) EXPECT_NEAR(Read(final, x, kMid).r, c.kept, 1e-4f) << x;
        for (int x : {20, 23, 27, 32}) EXPECT_NEAR(Read(final, x, kMid).r, 0.0f, 1e-4f) << x;
        EXPECT_NEAR(Read(d.GetTarget(FluidTarget_Velocity), 16, 16).x, 40.0f, 1e-3f) << "a uniform flow carries itself";
        // The image replaced the buffer's colour.
        const int level = static_cast<int>(std::lround(255.0f * c.kept));
        EXPECT_PIXEL_NEAR(ReadPixel(screen.framebuffer.GetFramebufferId(), 29, kMid), level, level, level, level);
        // Each case starts with a new display, so no dye or velocity carries over.
        displays.clear();
    }
}

TEST_F(FluidDisplayGl, ShadingLeavesFlatDyeAsItIs) {
    // Shading works from brightness differences between neighbouring pixels. Flat dye has none, so
    // it must come through unchanged.
    FluidDisplay& d = MakeDisplay();
    SeedUniform(d.GetTarget(FluidTarget_Dye), {0.3f, 0.2f, 0.1f, 1.0f});
    FluidDisplayParams p = PlainAdvection();
    p.shading = true;
    d.Render(&p, false);
    const glm::vec4 c = Read(d.GetTarget(FluidTarget_Final), kMid, kMid);
    EXPECT_NEAR(c.r, 0.3f, 1e-4f);
    EXPECT_NEAR(c.g, 0.2f, 1e-4f);
    EXPECT_NEAR(c.b, 0.1f, 1e-4f);
    // A brightness edge is shaded: one side darker than the flat dye.
    Seed(d.GetTarget(FluidTarget_Dye), [](int x, int) { return glm::vec4(x < 32 ? 0.2f : 0.8f); });
    d.Render(&p, false);
    // Column 31 is the last dark one before the step to 0.8. The flat dye above kept its value, so
    // a result below 0.2 comes from the shading and not from a loss in the step.
    EXPECT_LT(Read(d.GetTarget(FluidTarget_Final), 31, kMid).r, 0.2f);
}

TEST_F(FluidDisplayGl, BloomAddsItsLevelsToAWhiteImage) {
    FluidDisplay& d = MakeDisplay();
    const int levels = static_cast<int>(d.GetBloomChain().size());
    ASSERT_EQ(levels, 5); // 32, 16, 8, 4, 2
    SeedUniform(d.GetTarget(FluidTarget_Dye), glm::vec4(1.0f));
    FluidDisplayParams p; // the default bloom
    // Without diffusion the dye stays at 1, and without sun rays the bloom is the only thing added
    // to it.
    p.densityDiffusion = p.velocityDiffusion = 0.0f;
    p.sunraysWeight = 0.0f;
    d.Render(&p, false);
    EXPECT_NEAR(BloomOfWhite(), 0.4002f, 1e-4f);
    // On a flat image blurring changes nothing, so each of the five levels adds the same amount,
    // scaled by the intensity 0.8: 1 + 5 x 0.4002 x 0.8 = 2.601. The columns at both borders must
    // get as much as the middle.
    const float expected = 1.0f + levels * BloomOfWhite() * 0.8f;
    for (int x : {0, kMid, 63}) EXPECT_NEAR(Read(d.GetTarget(FluidTarget_Final), x, kMid).r, expected, 2e-3f) << x;

    p.bloomIntensity = 0.0f; // no bloom: the white stays
    // Seeded again, so the second frame starts from known dye and not from what the first step
    // left.
    SeedUniform(d.GetTarget(FluidTarget_Dye), glm::vec4(1.0f));
    d.Render(&p, false);
    EXPECT_NEAR(Read(d.GetTarget(FluidTarget_Final), kMid, kMid).r, 1.0f, 1e-4f);
}

TEST_F(FluidDisplayGl, SunRaysBrightenAGreyImageByTheGatheredMask) {
    FluidDisplay& d = MakeDisplay();
    SeedUniform(d.GetTarget(FluidTarget_Dye), {0.1f, 0.1f, 0.1f, 1.0f});
    // Bloom stays on but adds nothing here: 0.1 - (0.6 - 0.4201) is negative and clamps to 0, and
    // 0.1 is below the threshold. The difference from 0.1 is therefore the sun rays' alone.
    FluidDisplayParams p; // the default sun rays and bloom
    p.densityDiffusion = p.velocityDiffusion = 0.0f;
    d.Render(&p, false);
    const float expected = 0.1f + SunraysOfGrey(0.1f);
    EXPECT_NEAR(expected, 0.1854f, 1e-4f);
    EXPECT_NEAR(Read(d.GetTarget(FluidTarget_Final), kMid, kMid).r, expected, 1e-3f);
    EXPECT_NEAR(Read(d.GetTarget(FluidTarget_Final), 5, 50).g, expected, 1e-3f);

    FluidDisplaySetup noRays = HalfSimulation();
    // A resolution of 0 leaves the sun ray target uncreated. Rendering with the same parameters
    // must then skip the rays and keep the plain grey.
    noRays.sunrayResolution = 0.0f;
    FluidDisplay& plain = MakeDisplay(noRays);
    EXPECT_FALSE(plain.GetTarget(FluidTarget_Sunray).IsCreated());
    SeedUniform(plain.GetTarget(FluidTarget_Dye), {0.1f, 0.1f, 0.1f, 1.0f});
    plain.Render(&p, false);
    EXPECT_NEAR(Read(plain.GetTarget(FluidTarget_Final), kMid, kMid).r, 0.1f, 1e-4f);
}

TEST_F(FluidDisplayGl, AStillFrameCopiesTheLastImageWithoutAStep) {
    FluidDisplay& d = MakeDisplay();
    Seed(d.GetTarget(FluidTarget_Dye), Stripe);
    SeedUniform(d.GetTarget(FluidTarget_Velocity), {40.0f, 0.0f, 0.0f, 0.0f});
    const FluidDisplayParams p = PlainAdvection();
    d.Render(&p, false);
    EXPECT_EQ(d.GetStepCount(), 1);
    SetStep(0.1f);
    // Set after SetStep, so the frame step is 0.1 while the timeline's own frame time is 0.
    // Without systemTime, the timeline decides whether the display steps.
    RenderState::clock.frameTime = 0.0f; // the timeline stands
    // Red that the copy has to cover: the white and black pixels read below show that the last
    // image was drawn again without a step.
    Fill({1, 0, 0, 1});
    d.Render(&p, false);
    EXPECT_EQ(d.GetStepCount(), 1);
    const GLuint id = screen.framebuffer.GetFramebufferId();
    EXPECT_PIXEL_NEAR(ReadPixel(id, 29, kMid), 255, 255, 255, 255); // where the stripe went
    EXPECT_PIXEL_NEAR(ReadPixel(id, 10, kMid), 0, 0, 0, 255);
    FluidDisplayParams system = p;
    system.systemTime = true; // steps by the frame step all the same
    d.Render(&system, false);
    EXPECT_EQ(d.GetStepCount(), 2);
    // The second step moves the stripe 8 columns further, from 28..31 to 36..39.
    EXPECT_PIXEL_NEAR(ReadPixel(id, 37, kMid), 255, 255, 255, 255);
}

TEST_F(FluidDisplayGl, TheBuffersOwnRenderUsesTheDefaults) {
    InstallDisplayClasses();
    RenderBuffer buffer;
    buffer.Create("Fluid", kSize, kSize, 0, 0x401);
    RenderBuffer::Bind(&buffer);
    // Asking for the display with true also notes that the buffer was drawn into, which makes it
    // render the display when it is left.
    auto* d = dynamic_cast<FluidDisplay*>(buffer.GetDisplay(DisplayKind_Fluid, true));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetName(), "Fluid.Fluid");
    FluidDisplayParams given;
    given.vorticity = 3.0f;
    d->Render(&given, false);
    EXPECT_FLOAT_EQ(d->params.vorticity, 3.0f);
    // The explicit Render above does not count for leaving the buffer, so the display is asked for
    // once more.
    buffer.GetDisplay(DisplayKind_Fluid, true); // drawn into again
    const int steps = d->GetStepCount();
    RenderBuffer::Bind(&screen); // leaving renders it without params
    EXPECT_EQ(d->GetStepCount(), steps + 1);
    // The render on leaving passes no parameters and must go back to the defaults, not keep the
    // vorticity of 3 from the call before.
    EXPECT_FLOAT_EQ(d->params.vorticity, 30.0f);
    EXPECT_FLOAT_EQ(d->params.densityDiffusion, 1.0f);
}

TEST_F(FluidDisplayGl, KeepsEveryFieldFiniteWhateverTheParametersAndTime) {
    struct Case {
        const char* what;
        // A pointer to member, so one table can put a bad value into a different parameter in each
        // row.
        float FluidDisplayParams::*field;
        float value;
    };
    using P = FluidDisplayParams;
    for (const Case& c : std::initializer_list<Case>{{"NaN vorticity", &P::vorticity, kNaN},
                                                     {"infinite vorticity", &P::vorticity, kInf},
                                                     {"NaN density diffusion", &P::densityDiffusion, kNaN},
                                                     {"infinite velocity diffusion", &P::velocityDiffusion, kInf},
                                                     {"-infinite density diffusion", &P::densityDiffusion, -kInf},
                                                     {"NaN threshold", &P::bloomThreshold, kNaN}}) {
        SCOPED_TRACE(c.what);
        FluidDisplay& d = MakeDisplay();
        Seed(d.GetTarget(FluidTarget_Dye), [](int x, int y) { return glm::vec4(x / 64.0f, y / 64.0f, 0.5f, 1.0f); });
        // A rotation about the middle of the 32 x 32 grid. Its curl is the same nonzero value
        // throughout, so the vorticity force has something to act on.
        Seed(d.GetTarget(FluidTarget_Velocity), [](int x, int y) { return glm::vec4(y - 16.0f, 16.0f - x, 0, 0); });
        FluidDisplayParams p;
        p.*c.field = c.value;
        // Several steps, since a bad value written in one step is read back by the next and would
        // spread through the fields.
        for (int i = 0; i < 5; ++i) d.Render(&p, false);
        for (FluidTarget t : {FluidTarget_Final, FluidTarget_Dye, FluidTarget_Velocity, FluidTarget_Pressure,
                              FluidTarget_Divergence, FluidTarget_Curl})
            EXPECT_EQ(CountNotFinite(d.GetTarget(t)), 0) << d.GetTarget(t).GetName();
        displays.clear();
    }
    FluidDisplay& d = MakeDisplay();
    for (float step : {kInf, kNaN, -1.0f}) {
        // An infinite, undefined or negative step would reach every field through the advection,
        // so Render must refuse to step at all.
        SetStep(step);
        d.Render(nullptr, false);
    }
    EXPECT_EQ(d.GetStepCount(), 0) << "no step at a time that is not finite and above 0";
    EXPECT_EQ(CountNotFinite(d.GetTarget(FluidTarget_Final)), 0);
    EXPECT_PIXEL_NEAR(ReadPixel(screen.framebuffer.GetFramebufferId(), kMid, kMid), 0, 0, 0, 255);
}

TEST_F(FluidDisplayGl, StaysFiniteOverManyStepsWithANegativeDiffusionOrAPressureAboveOne) {
    FluidDisplaySetup small;
    small.simResolution = 0.25f; // a 16 x 16 grid
    FluidDisplay& d = MakeDisplay(small);
    Seed(d.GetTarget(FluidTarget_Dye), [](int x, int y) { return glm::vec4(x / 64.0f, y / 64.0f, 0.5f, 1.0f); });
    Seed(d.GetTarget(FluidTarget_Velocity), [](int x, int y) { return glm::vec4(y - 8.0f, 8.0f - x, 0, 0); });
    FluidDisplayParams p;
    // With dt 0.1 the divisor 1 + dt x diffusion is 1 - 1 = 0, so dividing by it unguarded would
    // make the fields infinite or NaN in the first step.
    p.densityDiffusion = -10.0f;
    p.velocityDiffusion = -10.0f;
    // Pressure is carried from step to step. Doubling it 300 times without a bound would pass the
    // float limit, near 2^128, long before the end.
    p.pressure = 2.0f;
    p.bloomIntensity = 0.0f;
    p.sunraysWeight = 0.0f;
    for (int i = 0; i < 300; ++i) d.Render(&p, false);
    EXPECT_EQ(d.GetStepCount(), 300);
    for (FluidTarget t : {FluidTarget_Final, FluidTarget_Dye, FluidTarget_Velocity, FluidTarget_Pressure})
        EXPECT_EQ(CountNotFinite(d.GetTarget(t)), 0) << d.GetTarget(t).GetName();
}

TEST_F(FluidDisplayGl, RunsAtMostAHundredPressurePassesAFrame) {
    FluidDisplay& d = MakeDisplay();
    FluidDisplayParams p;
    // Taken as written, this count would keep the frame from ever finishing in reasonable time.
    p.pressureIterations = INT_MAX;
    const int swaps = d.GetTarget(FluidTarget_Pressure).GetSwapIndex();
    d.Render(&p, false);
    // The decay swaps once and each of the 100 passes once: an odd count flips the set.
    EXPECT_NE(d.GetTarget(FluidTarget_Pressure).GetSwapIndex(), swaps);
    EXPECT_EQ(d.GetStepCount(), 1);
}

TEST_F(FluidDisplayGl, StepsUnderStencilWritingAndGivesTheMaskBack) {
    FluidDisplay& d = MakeDisplay();
    Seed(d.GetTarget(FluidTarget_Dye), Stripe);
    SeedUniform(d.GetTarget(FluidTarget_Velocity), {40.0f, 0.0f, 0.0f, 0.0f});
    Fill({0, 0, 1, 1});
    // Stencil writing turns the colour mask off. The display's own passes need colour writes, so
    // it has to lift the mask for the step and set it again before the copy into the buffer.
    SetStencilWrite(true, &screen.framebuffer);
    const FluidDisplayParams p = PlainAdvection();
    d.Render(&p, false);
    // Starts as true, so the check cannot pass on values the query did not write.
    GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_FALSE(mask[0] || mask[1] || mask[2] || mask[3]) << "the stencil run's mask is back";
    SetStencilWrite(false, nullptr);
    // The fields moved on: the stripe is 8 pixels on, not a stale set.
    EXPECT_NEAR(Read(d.GetTarget(FluidTarget_Final), 29, kMid).r, 1.0f, 1e-4f);
    EXPECT_NEAR(Read(d.GetTarget(FluidTarget_Dye), 29, kMid).r, 1.0f, 1e-4f);
    // The copy into the buffer kept the mask: the buffer's colour is untouched.
    EXPECT_PIXEL_NEAR(ReadPixel(screen.framebuffer.GetFramebufferId(), 29, kMid), 0, 0, 255, 255);
}

TEST_F(FluidDisplayGl, ADisplayAskedForNothingDrawsNothing) {
    FluidDisplay d;
    EXPECT_FALSE(d.Create("Zero", 0, 0, nullptr));
    EXPECT_FALSE(d.IsCreated());
    EXPECT_FALSE(d.Create("Zero", 0, 0, nullptr)) << "no shortcut for a display never created";
    // One line per call: the second attempt is refused by the size again.
    EXPECT_EQ(CountOf(Log::Get().GetText(), "Invalid size creation 0x0"), 2);
    Fill({0, 1, 0, 1});
    d.Render(nullptr, false);
    EXPECT_EQ(d.GetStepCount(), 0);
    // A failed Create must not count as a user of the shared programs, or they would never be
    // freed.
    EXPECT_EQ(FluidPrograms::GetUserCount(), 0);
    // Rendering a display that was never created returns without touching the buffer, so the green
    // stays.
    EXPECT_PIXEL_NEAR(ReadPixel(screen.framebuffer.GetFramebufferId(), 3, 3), 0, 255, 0, 255);
}

TEST_F(FluidDisplayGl, RenderGivesBackTheStateItFound) {
    FluidDisplay& d = MakeDisplay();
    TestTarget other(32, 32);
    other.Bind();
    glViewport(1, 2, 20, 21);
    // Blending is off by default in GL and its default factors are GL_ONE and GL_ZERO, so these
    // settings can be told from a plain reset to the defaults.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    d.Render(nullptr, false);
    EXPECT_EQ(GlInteger(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(other.Framebuffer()));
    EXPECT_EQ(GlViewport(), (std::array<GLint, 4>{1, 2, 20, 21}));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(GlInteger(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    EXPECT_EQ(GlInteger(GL_BLEND_DST_RGB), GL_ONE);
    // The step did run, so the state above was put back and not merely left alone.
    EXPECT_EQ(d.GetStepCount(), 1);
}
