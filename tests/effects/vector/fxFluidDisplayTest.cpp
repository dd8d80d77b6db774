/*
 * Checks the fluid effect's class record and its source calculation without playing a frame. The
 * first two tests cover the declared attributes and their path through saving and loading. The
 * other two build an effect directly from DeclareAttributes and call GetSplatSource with chosen
 * times, so the source's point, push and colour follow from the time passed in and the effect's
 * fields.
 */
#include "nimbar/effects/vector/fxFluidDisplay.h"

#include "effects/EffectClassChecks.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

using namespace effect_checks;
using Type = FxAttributeType;

TEST(fxFluidDisplay, DeclaresEveryFluidParameterInOrder) {
    // After the type come the default, the minimum and the maximum, with trailing ones left out
    // where none are expected: Vorticity starts at 30 within 0..100, while Force has a default of
    // 6000 and no range.
    ExpectOwnAttributes(*fxFluidDisplay::DeclareAttributes(),
                        {{"SystemTime", Type::Bool},
                         {"Density diffusion", Type::Float, 1, 0, 10},
                         {"Velocity diffusion", Type::Float, 0.2f, 0, 10},
                         {"Pressure", Type::Float, 0.8f, 0, 1},
                         {"Pressure iterations", Type::Int, 20, 0, 100},
                         {"Vorticity", Type::Float, 30, 0, 100},
                         {"Shading", Type::Bool, 1},
                         {"Clear color (at start)", Type::Bool},
                         {"Clear speed (at start)", Type::Bool},
                         {"Bloom/Intensity", Type::Float, 0.8f, 0, 2},
                         {"Bloom/Threshold", Type::Float, 0.6f, 0, 1},
                         {"Sunrays/Weight", Type::Float, 1, 0, 2},
                         {"_Separator_", Type::Separator},
                         {"DebugSplat/Enabled", Type::Bool},
                         {"DebugSplat/Color", Type::ColorRGB, 1},
                         {"DebugSplat/ColorUpdate", Type::Float, 0, 0, 10},
                         {"DebugSplat/Radius", Type::Float, 0.25f, 0, 1},
                         {"DebugSplat/Force", Type::Float, 6000},
                         {"_Separator_", Type::Separator},
                         {"Debug Final", Type::Bool},
                         {"Debug Color", Type::Bool},
                         {"Debug Speed", Type::Bool}});
    const FxClassInfo& info = *fxFluidDisplay::GetClassInfo();
    EXPECT_EQ(info.className, "fxFluidDisplay");
    EXPECT_EQ(info.parent, fxBase::GetClassInfo());
    EXPECT_EQ(info.group, "Fluid");
    EXPECT_EQ(info.editorColor, 0xff90a0d6u);
    // Compares addresses, so a second record registered under the same name would fail.
    EXPECT_EQ(FxRegistry::GetInstance().FindClass("fxFluidDisplay"), &info) << "the engine's record";
    EXPECT_EQ(info.classIndex, 35);
}

// Each value differs from its declared default, so one lost on the way would come back changed.
// The fractions, such as 0.375, are exact in binary, which keeps rounding out of the text
// comparison.
TEST(fxFluidDisplay, SavedValuesLoadBackTheSame) {
    ExpectSaveLoadSaveFixpoint(R"j({"Class": "fxFluidDisplay", "Properties": {
        "SystemTime": true, "Density diffusion": 2, "Velocity diffusion": 0.5, "Pressure": 0.25,
        "Pressure iterations": 7, "Vorticity": 12, "Shading": false, "Clear color (at start)": true,
        "Clear speed (at start)": true, "Bloom/Intensity": 1.5, "Bloom/Threshold": 0.375, "Sunrays/Weight": 0.5,
        "DebugSplat/Enabled": true, "DebugSplat/Color.g": 0.5, "DebugSplat/ColorUpdate": 2,
        "DebugSplat/Radius": 0.5, "DebugSplat/Force": 100, "Debug Final": true, "Debug Color": true,
        "Debug Speed": true}})j");
}

TEST(fxFluidDisplay, ItsSourceStaysLowInTheBufferAndPushesUpwards) {
    fxFluidDisplay effect(fxFluidDisplay::DeclareAttributes());
    for (float t : {0.0f, 1.3f, 2.6f, 5.2f, 17.0f, 100.0f}) {
        const FluidSplatSource source = effect.GetSplatSource(t);
        EXPECT_GE(source.point.x, 0.2f) << t;
        EXPECT_LE(source.point.x, 0.8f) << t;
        EXPECT_GE(source.point.y, 0.1f) << t;
        EXPECT_LE(source.point.y, 0.2f) << t;
        // Together with the unit length below, this keeps the push within about 37 degrees of
        // straight up, as its sideways part stays under 0.6.
        EXPECT_GT(source.push.y, 0.8f) << t;
        EXPECT_NEAR(glm::length(source.push), 1.0f, 1e-5f) << t;
    }
}

TEST(fxFluidDisplay, ColorUpdateTurnsTheSourcesHueAndKeepsItsBrightness) {
    fxFluidDisplay effect(fxFluidDisplay::DeclareAttributes());
    effect.DebugSplatColor = {1.0f, 0.0f, 0.0f};
    // Exact equality is meant: at a rate of 0 the colour must not pass through a rotation that
    // could round it.
    EXPECT_EQ(effect.GetSplatSource(3.0f).color, effect.DebugSplatColor) << "0 keeps the colour";
    effect.DebugSplatColorUpdate = 2.5f; // a quarter turn a second
    struct Case {
        float t;
        glm::vec3 color;
    };
    // A third of a turn takes red to green, two thirds to blue, a whole turn back.
    for (const Case& c : {Case{4.0f / 3.0f, {0, 1, 0}}, Case{8.0f / 3.0f, {0, 0, 1}}, Case{4.0f, {1, 0, 0}}}) {
        const glm::vec3 color = effect.GetSplatSource(c.t).color;
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(color[i], c.color[i], 1e-4f) << c.t << " channel " << i;
    }
    // An eighth of a turn lies between the primaries, where the kind of rotation matters: an HSV
    // hue shift would give (1, 0.75, 0) with a sum of 1.75, but the channel sum must stay 1.
    const glm::vec3 between = effect.GetSplatSource(0.5f).color;
    EXPECT_NEAR(between.r + between.g + between.b, 1.0f, 1e-5f);
}
