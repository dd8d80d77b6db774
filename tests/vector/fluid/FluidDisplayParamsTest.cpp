// The fluid display's parameters and target sizes, without GL.
#include "nimbar/vector/fluid/FluidDisplay.h"
#include "nimbar/vector/fluid/FluidDisplayParams.h"
#include "nimbar/vector/fluid/FluidProgramTable.h"
#include "nimbar/vector/fluid/FluidPrograms.h"
#include "nimbar/vector/vectordisplay/VectorDisplayParams.h"
#include "support/NonFinite.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace {

// Shared by the tests of a fresh record and of a reset one. The thirteen values are written out as
// literals, so a changed default has to be changed here too.
void ExpectDefaults(const FluidDisplayParams& p) {
    EXPECT_FLOAT_EQ(p.densityDiffusion, 1.0f);
    EXPECT_FLOAT_EQ(p.velocityDiffusion, 0.2f);
    EXPECT_EQ(p.pressureIterations, 20);
    EXPECT_FLOAT_EQ(p.pressure, 0.8f);
    EXPECT_FLOAT_EQ(p.vorticity, 30.0f);
    EXPECT_FALSE(p.systemTime);
    EXPECT_TRUE(p.shading);
    EXPECT_FALSE(p.clearColorAtStart);
    EXPECT_FALSE(p.clearSpeedAtStart);
    EXPECT_FLOAT_EQ(p.bloomIntensity, 0.8f);
    EXPECT_FLOAT_EQ(p.bloomThreshold, 0.6f);
    EXPECT_FLOAT_EQ(p.BloomKnee, 0.7f);
    EXPECT_FLOAT_EQ(p.sunraysWeight, 1.0f);
}

// Each field gets a value other than its default, so a field that a reset forgets shows up in
// ExpectDefaults.
FluidDisplayParams Changed() {
    FluidDisplayParams p;
    p.densityDiffusion = 2.0f;
    p.velocityDiffusion = 3.0f;
    p.pressureIterations = 4;
    p.pressure = 0.5f;
    p.vorticity = 6.0f;
    p.systemTime = true;
    p.shading = false;
    p.clearColorAtStart = true;
    p.clearSpeedAtStart = true;
    p.bloomIntensity = 1.5f;
    p.bloomThreshold = 0.25f;
    p.BloomKnee = 0.5f;
    p.sunraysWeight = 0.0f;
    return p;
}

// A braced list cannot stand in a gtest macro by itself, because the preprocessor splits it at its
// commas. The parentheses of this call keep it together and give it the type to compare with.
std::vector<glm::ivec2> Levels(std::initializer_list<glm::ivec2> sizes) { return sizes; }

} // namespace

TEST(FluidDisplayParams, StartAtTheirDefaultsAndAreOfKindOne) {
    const FluidDisplayParams p;
    ExpectDefaults(p);
    EXPECT_EQ(p.GetKind(), 1);
}

TEST(FluidDisplayParams, CopyEveryValueAndGoBackToTheDefaultsFromNone) {
    FluidDisplayParams p;
    const FluidDisplayParams changed = Changed();
    p.CopyFrom(&changed);
    EXPECT_EQ(p.pressureIterations, 4);
    EXPECT_FLOAT_EQ(p.BloomKnee, 0.5f);
    EXPECT_TRUE(p.clearSpeedAtStart);
    EXPECT_FLOAT_EQ(p.sunraysWeight, 0.0f);
    p.CopyFrom(nullptr);
    ExpectDefaults(p);
    // The values must be changed again first: after the reset from null the record already holds
    // its defaults, and the next check would pass without a reset.
    p.CopyFrom(&changed);
    const VectorDisplayParams otherKind;
    // A record of another kind has no values to take over, so it counts as none and leads to the
    // defaults, just like null.
    p.CopyFrom(&otherKind);
    ExpectDefaults(p);
}

TEST(FluidDisplayParams, KeepIterationsWithinWhatAFrameCanRun) {
    struct Case {
        int32_t given, safe;
    };
    // The range is 0 to 100, both ends included. The cases stand at the ends, just past the upper
    // one and at the limits of int.
    for (const Case& c : {Case{INT_MAX, 100}, Case{101, 100}, Case{100, 100}, Case{0, 0}, Case{-5, 0}, Case{INT_MIN, 0}}) {
        SCOPED_TRACE(c.given);
        FluidDisplayParams p;
        p.pressureIterations = c.given;
        EXPECT_EQ(p.GetSafe().pressureIterations, c.safe);
        EXPECT_EQ(p.pressureIterations, c.given) << "the record itself keeps what it was given";
    }
}

TEST(FluidDisplayParams, GiveThePassesOnlyValuesTheyCanTake) {
    struct Case {
        const char* what;
        // A pointer to member lets one loop set and read a different float field in each case.
        float FluidDisplayParams::*field;
        float given;
        float safe;
    };
    using P = FluidDisplayParams;
    // Two rules are at work. A finite value out of range moves to the nearest bound, so a pressure
    // of 2 becomes 1. A value that is not finite has no meaningful nearest bound and falls back to
    // the field's default, so a NaN pressure becomes 0.8. Vorticity may be negative: -12.5 stays.
    for (const Case& c : std::initializer_list<Case>{
             {"negative density diffusion", &P::densityDiffusion, -10.0f, 0.0f},
             {"negative velocity diffusion", &P::velocityDiffusion, -0.5f, 0.0f},
             {"pressure above 1", &P::pressure, 2.0f, 1.0f},
             {"negative pressure", &P::pressure, -1.0f, 0.0f},
             {"negative threshold", &P::bloomThreshold, -0.5f, 0.0f},
             {"negative knee", &P::BloomKnee, -1.0f, 0.0f},
             {"NaN vorticity", &P::vorticity, kNaN, 30.0f},
             {"infinite vorticity", &P::vorticity, kInf, 30.0f},
             {"-infinite vorticity", &P::vorticity, -kInf, 30.0f},
             {"NaN density diffusion", &P::densityDiffusion, kNaN, 1.0f},
             {"infinite velocity diffusion", &P::velocityDiffusion, kInf, 0.2f},
             {"NaN pressure", &P::pressure, kNaN, 0.8f},
             {"NaN intensity", &P::bloomIntensity, kNaN, 0.8f},
             {"infinite threshold", &P::bloomThreshold, kInf, 0.6f},
             {"NaN knee", &P::BloomKnee, kNaN, 0.7f},
             {"NaN sun rays", &P::sunraysWeight, kNaN, 1.0f},
             {"a fine value stays", &P::vorticity, -12.5f, -12.5f},
         }) {
        SCOPED_TRACE(c.what);
        FluidDisplayParams p;
        // Member access binds tighter than the pointer-to-member operator, so this reads as
        // p.*(c.field).
        p.*c.field = c.given;
        EXPECT_FLOAT_EQ(p.GetSafe().*c.field, c.safe);
    }
    // With a threshold and knee of 0 the bloom's knee stays above 0.
    FluidDisplayParams p;
    // GetSafe raises this to 0, which makes the product below 0 although the knee keeps its 0.7.
    // Only the added 0.0001 then holds the sum above 0. Left at -1, the threshold would give about
    // -0.7.
    p.bloomThreshold = -1.0f;
    const FluidDisplayParams safe = p.GetSafe();
    EXPECT_GT(safe.bloomThreshold * safe.BloomKnee + 0.0001f, 0.0f);
}

TEST(FluidDisplay, SizesEveryTargetFromTheDisplayAndTheSetup) {
    const FluidDisplaySetup setup;
    const FluidTargetSizes s = GetFluidTargetSizes(1920, 1080, setup);
    EXPECT_EQ(s.display, glm::ivec2(1920, 1080));
    EXPECT_EQ(s.dye, glm::ivec2(1920, 1080));
    EXPECT_EQ(s.simulation, glm::ivec2(240, 135));
    EXPECT_EQ(s.sunray, glm::ivec2(480, 270));
    // Each level is half the one before, rounded down: 135 gives 67, 67 gives 33 and 33 gives 16.
    // The first level is already half the display's size.
    EXPECT_EQ(s.bloom, Levels({{960, 540}, {480, 270}, {240, 135}, {120, 67}, {60, 33}, {30, 16}, {15, 8}, {7, 4}}));

    // A small display ends the list early: after 2 x 2 another halving would give 1 x 1.
    EXPECT_EQ(GetFluidTargetSizes(16, 16, setup).bloom, Levels({{8, 8}, {4, 4}, {2, 2}}));

    FluidDisplaySetup noRays;
    noRays.sunrayResolution = 0.0f;
    // Without rays the size is 0 x 0, not the 1 x 1 to which ScaledFluidSide raises a resolution
    // of 0 or NaN. So this case has to be told apart before the sides are scaled.
    EXPECT_EQ(GetFluidTargetSizes(1920, 1080, noRays).sunray, glm::ivec2(0, 0));
    noRays.sunrayResolution = kNaN;
    EXPECT_EQ(GetFluidTargetSizes(1920, 1080, noRays).sunray, glm::ivec2(0, 0));

    FluidDisplaySetup noBloom;
    noBloom.bloomResolution = 0.0f;
    EXPECT_TRUE(GetFluidTargetSizes(1920, 1080, noBloom).bloom.empty());
    // Back to the default setup, or the bloom resolution of 0 would still empty the list and hide
    // what the negative count does.
    noBloom = {};
    noBloom.bloomIterations = -3;
    EXPECT_TRUE(GetFluidTargetSizes(1920, 1080, noBloom).bloom.empty());
    // With no useful limit from the count, 64 halves to 32, 16, 8, 4 and 2, which makes five
    // levels.
    noBloom.bloomIterations = INT_MAX;
    EXPECT_EQ(GetFluidTargetSizes(64, 64, noBloom).bloom.size(), 5u) << "levels stop at 2 x 2";
}

TEST(FluidDisplay, ScalesSidesWithinOneAndTheDisplaySide) {
    struct Case {
        int side;
        float resolution;
        int scaled;
    };
    // The result lies between 1 and the side itself, and NaN counts as too small. A product such
    // as 64 times 1e30 does not fit an int, so it has to be limited before it is converted. A side
    // of 0 stays 0: the minimum of 1 holds only where there is a display.
    for (const Case& c : std::initializer_list<Case>{
             {1920, 0.125f, 240},
             {1080, 0.125f, 135},
             {99, 0.01f, 1}, // truncation alone would give 0: no target, nothing to draw into
             {64, 0.01f, 1},
             {64, 0.0f, 1},
             {64, -2.0f, 1},
             {64, kNaN, 1},
             {64, kInf, 64},
             {64, 1e30f, 64},
             {64, 2.0f, 64},
             {64, 0.5f, 32},
             {0, 0.5f, 0},
         }) {
        SCOPED_TRACE(testing::Message() << c.side << " x " << c.resolution);
        EXPECT_EQ(ScaledFluidSide(c.side, c.resolution), c.scaled);
    }
    FluidDisplaySetup tiny;
    tiny.simResolution = 0.01f;
    tiny.colorResolution = kNaN;
    // 64 and 48 times 0.01 give 0.64 and 0.48, which both truncate to 0 and are raised to 1. The
    // NaN colour resolution ends at the same size.
    const FluidTargetSizes s = GetFluidTargetSizes(64, 48, tiny);
    EXPECT_EQ(s.simulation, glm::ivec2(1, 1));
    EXPECT_EQ(s.dye, glm::ivec2(1, 1));
    // One side of 0 empties both: the size is 0 x 0, not 0 x 48.
    EXPECT_EQ(GetFluidTargetSizes(0, 48, tiny).display, glm::ivec2(0, 0));
}

TEST(FluidDisplay, ProgramTableGivesEachUniformOneSlot) {
    EXPECT_EQ(kFluidSlotCount, 44);
    EXPECT_EQ(FluidSlot(FluidProgram_Blur, "texelSize"), 0);
    EXPECT_EQ(FluidSlot(FluidProgram_Copy, "uTexture"), 2);
    // A unit of -1 goes with a sampler declared without a binding, as the search in the advection
    // source below confirms.
    EXPECT_EQ(FluidSlotInfo(FluidSlot(FluidProgram_Advection, "uSource")).unit, -1);
    EXPECT_EQ(FluidSlotInfo(FluidSlot(FluidProgram_Sunray, "uMask")).unit, 1);
    EXPECT_EQ(FluidSlotInfo(FluidSlot(FluidProgram_Shading, "uTexture")).name, "uTexture");
    // The generated declarations fix the units the table gives.
    const std::string& sunray = FluidPrograms::GetFragmentSource(FluidProgram_Sunray);
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the source begins with the marker.
    EXPECT_EQ(sunray.rfind("SHADER_RAW", 0), 0u);
    EXPECT_NE(sunray.find("layout(binding = 1) uniform sampler2D uMask;"), std::string::npos);
    EXPECT_NE(sunray.find("uniform float weight;"), std::string::npos);
    const std::string& advection = FluidPrograms::GetFragmentSource(FluidProgram_Advection);
    // The newline right before the word shows that no layout qualifier precedes it on that line.
    EXPECT_NE(advection.find("\nuniform sampler2D uSource;"), std::string::npos);
    EXPECT_EQ(FluidPrograms::GetFragmentSource(FluidProgram_Blur).find("vT"), std::string::npos)
        << "the blur's vertex stage gives no vertical neighbours";
    EXPECT_NE(std::string(FluidPrograms::GetVertexSource(false)).find("layout(location = 0) in vec2 aPosition;"),
              std::string::npos);
}
