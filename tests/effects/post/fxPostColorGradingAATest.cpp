// The grading pass as a class, without GL: its record and attribute table,
// the antialiasing's reduce factors and the table's change tracking.
#include "effects/EffectClassChecks.h"
#include "nimbar/effects/post/fxPostColorGradingAA.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

using namespace effect_checks;
using Type = FxAttributeType;

// Three independent checks compare the grading pass with literal expectations. The first looks the
// class up in the registry and compares its record, its rows and a save and load of four
// properties. The second calls a static function with powers inside and far outside the attribute
// ranges. The third polls TakeChanges, which answers whether a setting differs from the values it
// took last and then takes the current ones, so the order of edits and calls decides each expected
// result.
TEST(fxPostColorGradingAA, ItsRecordAndAttributesAreTheGradingAndAntialiasingTable) {
    const FxClassInfo* info = FxRegistry::GetInstance().FindClass("fxPostColorGradingAA");
    // An ASSERT, not an EXPECT, because the lines below dereference the record.
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->classIndex, 31);
    EXPECT_EQ(info->parent, fxBase::GetClassInfo());
    EXPECT_EQ(info->group, "Post");
    EXPECT_EQ(info->editorColor, 0xff7c2f99u);
    EXPECT_FALSE(info->perInstanceAttributes);
    ExpectOwnAttributes(*info, {{"Luma Color Profile", Type::Enum, 0, 0, 0, "Rec.709 / Rec. 2020|Rec.601"},
                                {"ColorGrading/Show LUT", Type::Bool, 0},
                                {"ColorGrading/Lift", Type::Float, 0, -1, 1},
                                {"ColorGrading/Gamma", Type::Float, 0, -1, 1},
                                {"ColorGrading/Gain", Type::Float, 0, -1, 1},
                                {"ColorGrading/Brightness", Type::Float, 0, -1, 1},
                                {"ColorGrading/Contrast", Type::Float, 0, -1, 1},
                                {"ColorGrading/Saturation", Type::Float, 0, -1, 1},
                                {"ColorGrading/Inverse Sat", Type::Bool, 0},
                                {"Antialiasing/Show Edges", Type::Bool, 0},
                                {"Antialiasing/Luma Treshold", Type::Float, 0.5f, 0, 1},
                                {"Antialiasing/Mult Reduce", Type::Int, 3, 0, 8},
                                {"Antialiasing/Min Reduce", Type::Int, 7, 0, 9},
                                {"Antialiasing/Max Span", Type::Int, 8, 1, 16},
                                {"Tonemap Profile", Type::Enum, 0, 0, 0, "Off|Reinhardt|ACES"},
                                {"Apply Color Grading", Type::Bool, 0},
                                {"Apply Anti-aliasing", Type::Bool, 0},
                                {"Apply Vignetting", Type::Bool, 0},
                                {"Vignetting Pow", Type::Float, 0.25f, 0.001f, 1},
                                {"Apply Gamma", Type::Bool, 1},
                                {"Apply Dither", Type::Bool, 0},
                                {"Dither Pow", Type::Float, 3, 1, 6}});
    // One property each of Float, Int, Enum and Bool, and none equals the first number of its row
    // above: -0.25 against 0, 9 against 7, 2 against 0, false against 1. The 9 also sits on the
    // upper end of its 0 to 9 range.
    ExpectSaveLoadSaveFixpoint(R"({"Class": "fxPostColorGradingAA", "Properties": {
        "ColorGrading/Lift": -0.25, "Antialiasing/Min Reduce": 9, "Tonemap Profile": 2, "Apply Gamma": false}})");
}

TEST(fxPostColorGradingAA, ReduceFactorsAreOneOverTwoToThePowerWithinSafeBounds) {
    struct Case {
        int power;
        float factor;
    };
    // The factor is 2 to the power of -power, with the power held to 0 to 24: 3 gives 1/8, -5
    // counts as 0 and gives 1, INT_MAX counts as 24. The top of the Min Reduce range, 9, is below
    // that limit and still gives its own 1/512.
    for (const Case& c : {Case{3, 0.125f}, Case{7, 1.0f / 128}, Case{0, 1.0f}, Case{9, 1.0f / 512},
                          Case{-5, 1.0f}, Case{INT_MAX, std::ldexp(1.0f, -24)}, Case{INT_MIN, 1.0f}}) {
        SCOPED_TRACE(c.power);
        EXPECT_FLOAT_EQ(shPostColorGradingAA::ReduceFactor(c.power), c.factor);
    }
}

TEST(fxPostColorGradingAA, TheTableIsBakedAgainOnlyWhenAGradingSettingChanges) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::function<void(shColorGradingLUTGen&)> edit;
        bool changed;
    };
    // Writing a value is not a change in itself: lift is already 0, so setting it to 0 again must
    // not bake. Each of the seven grading settings has a row of its own, so one left out of the
    // comparison fails under its name.
    const Case cases[] = {
        {"nothing", [](shColorGradingLUTGen&) {}, false},
        {"the same lift again", [](shColorGradingLUTGen& g) { g.lift.uniform.value = 0.0f; }, false},
        {"lift", [](shColorGradingLUTGen& g) { g.lift.uniform.value = 0.5f; }, true},
        {"gamma", [](shColorGradingLUTGen& g) { g.gamma.uniform.value = -0.1f; }, true},
        {"gain", [](shColorGradingLUTGen& g) { g.gain.uniform.value = 0.2f; }, true},
        {"brightness", [](shColorGradingLUTGen& g) { g.brightness.uniform.value = 0.3f; }, true},
        {"contrast", [](shColorGradingLUTGen& g) { g.contrast.uniform.value = 1.0f; }, true},
        {"saturation", [](shColorGradingLUTGen& g) { g.saturation.uniform.value = -1.0f; }, true},
        {"inverse saturation", [](shColorGradingLUTGen& g) { g.inverseSaturation.uniform.value = true; }, true},
        {"the profile alone is not a grading setting", [](shColorGradingLUTGen& g) { g.lumaProfile.value = 1; },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh program for each case keeps one edit from reaching the next.
        shColorGradingLUTGen program;
        // This call must come before the edit. It uses up the change that a new program reports
        // anyway, which would otherwise make the unchanged cases true as well. It also lets the
        // saturation case move to -1, the starting last value, and still count as a change from 0.
        EXPECT_TRUE(program.TakeChanges()) << "the first frame bakes: the last values start at -1";
        EXPECT_FALSE(program.TakeChanges());
        c.edit(program);
        EXPECT_EQ(program.TakeChanges(), c.changed);
        EXPECT_FALSE(program.TakeChanges()) << "a held value bakes once";
    }
    shColorGradingLUTGen program;
    // Takes the first frame's change, so that the three results below come from the NaN alone.
    program.TakeChanges();
    program.contrast.uniform.value = nan;
    for (int frame = 0; frame < 3; ++frame) EXPECT_TRUE(program.TakeChanges()) << "NaN differs from itself: frame " << frame;
}
