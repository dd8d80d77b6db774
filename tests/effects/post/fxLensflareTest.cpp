// The lens flare as a class, without GL: its record and attribute table, and
// the sizes of its chain and flare targets.
#include "effects/EffectClassChecks.h"
#include "nimbar/effects/post/fxLensflare.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using namespace effect_checks;
using Type = FxAttributeType;

// Holds the class's registered record against literal values, then calls the static functions of
// LensflareSizes with render sizes and Downscale values in and out of range. No buffer is needed
// for that, so the rounding and clamping behind the drawn targets are settled by numbers alone.
TEST(fxLensflare, ItsRecordAndAttributesAreTheFlareTable) {
    const FxClassInfo* info = FxRegistry::GetInstance().FindClass("fxLensflare");
    // Stops the test here, since the lines below read through the pointer.
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->classIndex, 39);
    EXPECT_EQ(info->parent, fxBase::GetClassInfo());
    EXPECT_EQ(info->group, "Post");
    EXPECT_EQ(info->editorColor, 0xff7c2f99u);
    EXPECT_FALSE(info->perInstanceAttributes);
    // Each row is the name, type and default, followed by the range where there is one; Debug and
    // Taps have none. The names are also the keys in the JSON, so their spelling has to stay as it
    // is.
    ExpectOwnAttributes(*info, {{"Debug", Type::Bool, 0},
                                {"Downscale", Type::Int, 2, 0, 4},
                                {"Color Treshold", Type::Float, 0.1f, 0, 1},
                                {"Color Scale", Type::Float, 1, 0.01f, 2},
                                {"Taps", Type::Int, 6},
                                {"Taps Distance", Type::Float, 0.18f, 0.01f, 0.5f},
                                {"Halo Aspect (y.x)", Type::Float, 0.5625f, 0.01f, 1},
                                {"Halo Radius", Type::Float, 0.5f, 0, 1},
                                {"Halo Thickness", Type::Float, 0.5f, 0, 1},
                                {"Chroma Disto", Type::Float, 1, 0, 3}});
    // Downscale 7 lies outside its range of 0 to 4 and the tap count is huge, so these are values
    // that a load or a save might be tempted to alter.
    ExpectSaveLoadSaveFixpoint(R"({"Class": "fxLensflare", "Properties": {"Taps": 1000000000, "Downscale": 7}})");
}

TEST(fxLensflare, TargetsHalveTheRenderSizeRoundingDown) {
    // Level n divides by 2^(n + 1) and drops the remainder: 1080 / 16 = 67.5 gives 67.
    const glm::ivec2 chain[] = {{960, 540}, {480, 270}, {240, 135}, {120, 67}};
    for (int level = 0; level < 4; ++level)
        EXPECT_EQ(LensflareSizes::Chain(1920, 1080, level), chain[level]) << "level " << level;
    EXPECT_EQ(LensflareSizes::Flare(1920, 1080, fxLensflare::kStartDownscale), glm::ivec2(480, 270))
        << "a quarter after a start";
    EXPECT_EQ(LensflareSizes::Flare(1920, 1080, 0), glm::ivec2(1920, 1080));
    // Below 16 pixels the last level has a side of 0: no target is made for it.
    EXPECT_EQ(LensflareSizes::Chain(15, 200, 3), glm::ivec2(0, 12));
    // The smallest square with a target at every level: 16 / 16 = 1.
    EXPECT_EQ(LensflareSizes::Chain(16, 16, 3), glm::ivec2(1, 1));
}

TEST(fxLensflare, DownscaleIsTakenWithinZeroToFour) {
    struct Case {
        int stored, taken;
    };
    for (const Case& c : {Case{-3, 0}, Case{0, 0}, Case{4, 4}, Case{5, 4}, Case{INT_MAX, 4}, Case{INT_MIN, 0}}) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(LensflareSizes::ClampDownscale(c.stored), c.taken);
        // Flare gets the stored value as it is and has to clamp it itself, so callers need not do
        // so first.
        EXPECT_EQ(LensflareSizes::Flare(1920, 1080, c.stored), LensflareSizes::Flare(1920, 1080, c.taken));
    }
}
