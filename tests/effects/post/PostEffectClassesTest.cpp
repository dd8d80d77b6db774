// The post effects and the global parameters as classes, without GL: their
// records and attributes, stored values outside the editing ranges, the VHS
// switches, the god rays' sample count and centre projection.
#include "effects/EffectClassChecks.h"
#include "nimbar/effects/post/fxDemoGlobalParams.h"
#include "nimbar/effects/post/fxPostColorBasic.h"
#include "nimbar/effects/post/fxPostDistortion.h"
#include "nimbar/effects/post/fxPostGodRay.h"
#include "nimbar/effects/post/fxPostVHS.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace effect_checks;
using Type = FxAttributeType;

namespace {

// What one class must have registered. The strings in a row are compared as written, so the
// spaces, ">>" and ">." in front of an attribute name belong to the name and have to match
// exactly.
struct ClassRow {
    const char* name;
    int32_t index;
    const char* group;
    uint32_t editorColor;
    // Each entry gives the name, the type, then the default, the lowest and the highest value, as
    // in "Iterations" with 16, 1 and 32. A vector has a single number for its default, so the 0.4
    // that BumpHeights.y starts with can't be told from its row; the defaults test below covers
    // it.
    std::vector<AttributeRow> attributes;
};

const std::vector<ClassRow>& PostClassRows() {
    // Built once, on the first call, and kept until the program ends, so the reference handed out
    // stays valid for callers.
    static const std::vector<ClassRow> rows = {
        {"fxDemoGlobalParams", 2, "Global", 0xff57494a, {{"MonochromeColor", Type::ColorRGBA, 1}}},
        {"fxPostDistortion",
         25,
         "Post",
         0xff7c2f99,
         {{"Position", Type::Vec2, 0, -1, 1},
          {">.BumpHeights", Type::Vec2, 0, 0, 2},
          {"  BumpRangeRadius", Type::Float, 0, 0, 1},
          {"  BumpRangeRamp", Type::Float, 1, 0.1f, 10},
          {"  BumpPeriod", Type::Float, 3, 0, 10},
          {"  BumpSpeed", Type::Float, 20, -10, 10},
          {"  BumpAttenuation", Type::Float, 8, 0, 30},
          {"  BumpStart", Type::Float, 0},
          {"  BumpColor", Type::Float, 1, 0, 1},
          {"  BumpDebug", Type::Bool, 0}}},
        {"fxPostVHS",
         26,
         "Post",
         0xff7c2f99,
         {{">>ScreenDistortion", Type::Float, 0.2f, 0, 1},   {">>Vignette", Type::Float, 0.2f, 0, 1},
          {"  VignetteAperture", Type::Float, 3, 0, 10},     {"  VignetteOscillation", Type::Float, 0.3f, 0, 10},
          {">>Noise", Type::Float, 0.5f, 0, 1},              {"  NoiseScale", Type::Float, 4, 0, 10},
          {">>HblLines", Type::Float, 0.1f, 0, 1},           {"  HblLinesHeight", Type::Float, 0.5f, 0, 1},
          {"  HblLinesSpeed", Type::Float, 1, -10, 10},      {">>JumpsV", Type::Float, 0, 0, 1},
          {"  JumpsFreqV", Type::Float, 0.01f, 0, 1},        {">>JumpsH", Type::Float, 0.1f, 0, 1},
          {"  JumpsFreqH", Type::Float, 0.01f, 0, 1},        {">>WhiteLines", Type::Float, 0.1f, 0, 1},
          {"  WhiteLinesStart", Type::Float, 0.2f, 0, 2},    {"  WhiteLinesEnd", Type::Float, 0.3f, 0, 2},
          {"  WhiteLinesHeight", Type::Float, 1, 0, 2},      {">>NoiseLines", Type::Float, 1, 0, 1},
          {"  NoiseLinesFreq", Type::Float, 1, 0, 1},        {">>Wobble", Type::Float, 0.3f, 0, 1},
          {"  WobbleBand", Type::Float, 0, 0, 1},            {">>Monochrome", Type::Float, 0, 0, 1}}},
        {"fxPostGodRay",
         27,
         "Post",
         0xff7c2f99,
         {{"Iterations", Type::Int, 16, 1, 32},
          {"Weight", Type::Float, 1, 0, 1},
          {"Exposure", Type::Float, 0.7f, 0, 1},
          {"Density", Type::Float, 0.3f, 0, 1},
          {"Decay", Type::Float, 0.95f, 0, 1},
          {"Lighting", Type::Float, 0.75f, 0, 1},
          {"CenterUV", Type::Vec2, 0, -1, 1},
          {"MaskMinRGBA", Type::Vec4, 0},
          {"MaskMaxRGBA", Type::Vec4, 1},
          {"MaskDebug", Type::Bool, 0},
          {"_Separator_", Type::Separator},
          {"FxCenter", Type::String}}},
        {"fxPostColorBasic",
         32,
         "Post",
         0xff7c2f99,
         {{"Color_Mul", Type::Vec3, 1, 0, 2},
          {"Color_Add", Type::Vec3, 0, -1, 1},
          {"Gamma", Type::Float, 0.4545f, 0, 2},
          {"Vignette", Type::Float, 0.25f, 0, 1},
          {"_Separator_", Type::Separator},
          {"Alpha_Process", Type::Enum, 0, 0, 0, "Process All Pixels|Process Alpha 0|Process Alpha 1"},
          {"Alpha_Clear", Type::Enum, 0, 0, 0, "Keep Alpha|Set Alpha 0|Set Alpha 1|Inv Alpha"},
          {"_Separator_", Type::Separator},
          {"Debug Colori", Type::Bool, 0},
          {"Debug Alphai", Type::Bool, 0},
          {"Debug Colorf", Type::Bool, 0},
          {"Debug Alphaf", Type::Bool, 0}}},
    };
    return rows;
}

// Makes an effect straight from the registered factory, with no JSON applied, so it still holds
// its defaults. An unknown class name gives null, which callers have to check before using the
// result.
std::unique_ptr<fxBase> NewEffect(const char* className) {
    FxClassInfo* info = FxRegistry::GetInstance().FindClass(className);
    return info ? info->factory(info) : nullptr;
}

} // namespace

TEST(PostEffectClasses, EachClassHasItsIndexParentGroupColourAndAttributesInOrder) {
    for (const ClassRow& row : PostClassRows()) {
        SCOPED_TRACE(row.name);
        const FxClassInfo* info = FxRegistry::GetInstance().FindClass(row.name);
        // Stops the whole test, not just this row, because the checks below read through the
        // pointer.
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->classIndex, row.index);
        // Compares addresses: the parent must be the base class's own record, not one with equal
        // contents, and no class may sit in between.
        EXPECT_EQ(info->parent, fxBase::GetClassInfo());
        EXPECT_EQ(info->group, row.group);
        EXPECT_EQ(info->editorColor, row.editorColor);
        EXPECT_FALSE(info->perInstanceAttributes);
        ExpectOwnAttributes(*info, row.attributes);
    }
}

TEST(PostEffectClasses, NewEffectsSaveEveryComponentAtItsDefaultUnderItsMarkedName) {
    struct Case {
        const char* className;
        const char* key;
        // The float literals widen to double here, so 0.3f is expected as about 0.30000001192 and
        // not as 0.3. The saved number therefore has to be the stored float widened the same way,
        // or EXPECT_DOUBLE_EQ fails.
        double value;
    };
    // Vectors and colours are saved one component to a key: the attribute's full name, a dot, then
    // x, y, z, w for vectors or r, g, b, a for colours. A plain float such as "  WhiteLinesEnd"
    // uses its name alone, leading spaces included.
    for (const Case& c : std::initializer_list<Case>{{"fxDemoGlobalParams", "MonochromeColor.a", 1},
                                                     {"fxPostColorBasic", "Color_Mul.z", 1},
                                                     {"fxPostColorBasic", "Color_Add.y", 0},
                                                     {"fxPostDistortion", ">.BumpHeights.x", 0},
                                                     {"fxPostDistortion", ">.BumpHeights.y", 0.4f},
                                                     {"fxPostDistortion", "Position.y", 0},
                                                     {"fxPostVHS", "  WhiteLinesEnd", 0.3f},
                                                     {"fxPostGodRay", "MaskMaxRGBA.w", 1},
                                                     {"fxPostGodRay", "MaskMinRGBA.x", 0},
                                                     {"fxPostGodRay", "CenterUV.y", 0}}) {
        SCOPED_TRACE(std::string(c.className) + " " + c.key);
        std::unique_ptr<fxBase> effect = NewEffect(c.className);
        ASSERT_NE(effect, nullptr);
        const Json::Value saved = SavedJson(*effect)["Properties"];
        // Needed before the value is read: a const Json::Value answers a missing key with null,
        // and null reads as 0. The cases that expect 0 would otherwise pass with nothing saved.
        ASSERT_TRUE(saved.isMember(c.key));
        EXPECT_DOUBLE_EQ(saved[c.key].asDouble(), c.value);
    }
}

// The ranges in the class rows don't limit what a file may store. BumpSpeed is edited within -10
// to 10 but loads as 20, and BumpHeights.y within 0 to 2 but loads as 3.5. BumpStart has no range
// in its row and takes -2.
TEST(PostEffectClasses, StoredValuesBeyondTheEditingRangesStayAsTheyAre) {
    std::unique_ptr<fxBase> effect = MakeEffect(R"({"Class": "fxPostDistortion", "Properties": {
        "  BumpSpeed": 20, ">.BumpHeights.y": 3.5, "  BumpStart": -2}})");
    ASSERT_NE(effect, nullptr);
    // The cast is unchecked; it holds because the JSON above names this very class.
    const shPostDistortion& program = static_cast<fxPostDistortion&>(*effect).program;
    EXPECT_FLOAT_EQ(program.bumpSpeed.value, 20.0f);
    EXPECT_FLOAT_EQ(program.bumpHeights.value.y, 3.5f);
    EXPECT_FLOAT_EQ(program.bumpStart.value, -2.0f);
    // Saving must not clamp either: the number written is again 20, not the range's upper end of
    // 10.
    EXPECT_DOUBLE_EQ(SavedJson(*effect)["Properties"]["  BumpSpeed"].asDouble(), 20.0);

    // One text for each class, chosen to mix value types: floats, single vector components, bools,
    // a string, and an enum stored as its number, where 3 is the last of the four Alpha_Clear
    // choices counted from 0. Iterations 40 lies beyond its range of 1 to 32.
    for (const char* text : {
             R"({"Class": "fxPostDistortion", "Properties": {"  BumpSpeed": 20, "Position.x": 0.5, "  BumpDebug": true}})",
             R"({"Class": "fxPostVHS", "Properties": {">>Monochrome": 0.75, "  HblLinesSpeed": -3}})",
             R"({"Class": "fxPostGodRay", "Properties": {"Iterations": 40, "FxCenter": "Light", "MaskDebug": true}})",
             R"({"Class": "fxPostColorBasic", "Properties": {"Alpha_Clear": 3, "Color_Add.x": -0.5, "Debug Alphaf": true}})",
             R"({"Class": "fxDemoGlobalParams", "Properties": {"MonochromeColor.g": 0.5}})"})
        ExpectSaveLoadSaveFixpoint(text);
}

TEST(PostEffectClasses, VHSSwitchesAreOnOnlyAboveTheirThresholdAndJumpsFollowEitherAmount) {
    // Paired by position with the expected values below. The comparison is strict: 0.0001 itself
    // is still off and 0.00011 is on. The sign counts too, so -1 is off although its size is well
    // past the threshold.
    const float amounts[] = {0.0f, 0.0001f, 0.00011f, -1.0f, 0.5f};
    const int expected[] = {0, 0, 1, 0, 1};
    using Member = StoredUniform<float> shPostVHS::*;
    // An amount, given as a member pointer so that one loop can set any of them, and the switch it
    // drives.
    struct Treatment {
        Member amount;
        PostVHSSwitch which;
    };
    // Ten amounts feed nine switches, since the horizontal and vertical jumps both lead to
    // PostVHSSwitch_Jumps.
    const Treatment treatments[] = {{&shPostVHS::screenDistortion, PostVHSSwitch_ScreenDistortion},
                                    {&shPostVHS::vignette, PostVHSSwitch_Vignette},
                                    {&shPostVHS::monochrome, PostVHSSwitch_Monochrome},
                                    {&shPostVHS::noiseAmount, PostVHSSwitch_Noise},
                                    {&shPostVHS::hblLines, PostVHSSwitch_HblLines},
                                    {&shPostVHS::jumpHorizontal, PostVHSSwitch_Jumps},
                                    {&shPostVHS::jumpVertical, PostVHSSwitch_Jumps},
                                    {&shPostVHS::whiteLines, PostVHSSwitch_WhiteLines},
                                    {&shPostVHS::noiseLines, PostVHSSwitch_NoiseLines},
                                    {&shPostVHS::wobble, PostVHSSwitch_Wobble}};
    for (const Treatment& t : treatments) {
        for (size_t i = 0; i < std::size(amounts); ++i) {
            SCOPED_TRACE(std::string(shPostVHS::kSwitchNames[t.which]) + " at " + std::to_string(amounts[i]));
            // A new program starts with several amounts above the threshold, noise at 0.5 for one,
            // which is why they are all zeroed before the tested one is set.
            shPostVHS program;
            // Every amount off, then the one under test; the two jumps share a switch.
            for (const Treatment& other : treatments) (program.*other.amount).value = 0.0f;
            (program.*t.amount).value = amounts[i];
            // Turns the amounts into switches and constant lines. It has to run after the amounts
            // are set and before either is read, as changing an amount alone updates neither.
            program.WriteSwitches();
            // Looks at every switch and not only the tested one, so an amount wired to the wrong
            // switch fails twice: once where it is missing and once where it turns up.
            for (int s = 0; s < PostVHSSwitch_Count; ++s)
                EXPECT_EQ(program.GetSwitches()[static_cast<size_t>(s)], s == t.which ? expected[i] : 0)
                    << shPostVHS::kSwitchNames[s];
            // The whole line is compared, with its spaces, semicolon and line break, since this is
            // the text the shader source receives.
            const std::string line = std::string("const int ") + shPostVHS::kSwitchNames[t.which] + " = " +
                                     std::to_string(expected[i]) + ";\n";
            bool found = false;
            // Searches all the lines, so the position of a constant among them doesn't matter.
            for (const ShaderConstLine& constant : program.GetConstLines()) found |= constant.text == line;
            EXPECT_TRUE(found) << line;
        }
    }
}

// WriteSwitches returns true when the constants differ from those written before. The steps build
// on each other and on the default amounts (noise 0.5, horizontal jump 0.1, vertical jump 0), so
// their order can't be changed freely.
TEST(PostEffectClasses, VHSSwitchesAskForARebuildOnlyWhenAnAmountCrossesItsThreshold) {
    shPostVHS program;
    EXPECT_TRUE(program.WriteSwitches()) << "the first write creates the constants";
    EXPECT_FALSE(program.WriteSwitches());
    program.noiseAmount.value = 0.3f;
    EXPECT_FALSE(program.WriteSwitches()) << "0.5 to 0.3 stays on";
    // Exactly at the threshold counts as off, so noise goes from on to off here. The -1 that
    // follows is off as well and changes nothing.
    program.noiseAmount.value = 0.0001f;
    EXPECT_TRUE(program.WriteSwitches());
    program.noiseAmount.value = -1.0f;
    EXPECT_FALSE(program.WriteSwitches());
    // The vertical amount is still at its default of 0, so this takes away the last reason for the
    // jumps switch to be on.
    program.jumpHorizontal.value = 0.0f;
    EXPECT_TRUE(program.WriteSwitches()) << "both jump amounts off";
    program.jumpVertical.value = 0.2f;
    EXPECT_TRUE(program.WriteSwitches()) << "the vertical one alone switches jumps on";
}

// The limit is applied when the count is asked for, not when it is stored: GetUploadedIterations
// clamps to 1 to 32 and leaves the uniform's value alone.
TEST(PostEffectClasses, GodRaysTakeOneToThirtyTwoSamplesWhateverIsStored) {
    struct Case {
        int stored, uploaded;
    };
    // Covers both ends of the range, the first value past the upper one (33 gives 32), zero and
    // negative counts, which give 1, and the extremes of int.
    for (const Case& c : std::initializer_list<Case>{
             {0, 1}, {1, 1}, {16, 16}, {32, 32}, {33, 32}, {INT_MAX, 32}, {-5, 1}, {INT_MIN, 1}, {2000000000, 32}}) {
        SCOPED_TRACE(c.stored);
        shPostGodRay program;
        program.iterations.value = c.stored;
        EXPECT_EQ(program.GetUploadedIterations(), c.uploaded);
        EXPECT_EQ(program.iterations.value, c.stored) << "the stored value stays";
    }
}

TEST(PostEffectClasses, AGodRaySampleCountFromADriverIsTakenWithinRangeAndStoredAsDriven) {
    // The driver's result is far above 32 yet below INT_MAX (2147483647), so it fits the int. It
    // is also exact in a float, which lets the check below ask for equality.
    std::unique_ptr<fxBase> effect = MakeEffect(R"({"Class": "fxPostGodRay", "Properties": {"_apAttribDrivers": [
        {"_attribName": "Iterations", "_eType": 5, "_sExpression": "2000000000 + x"}]}})");
    ASSERT_NE(effect, nullptr);
    // Without a loaded driver, ApplyDrivers would have nothing to apply and the checks after it
    // would be about the default count of 16.
    ASSERT_EQ(effect->drivers.size(), 1u);
    // Called by hand, since this effect is on no timeline that would play it.
    effect->ApplyDrivers();
    const shPostGodRay& program = static_cast<fxPostGodRay&>(*effect).program;
    EXPECT_EQ(program.iterations.value, 2000000000);
    EXPECT_EQ(program.GetUploadedIterations(), 32);
}

// The centre is x and y divided by w: (1, 0.5) with w 2 gives (0.5, 0.25). A negative w still
// projects, with both signs flipped. When the function returns false it must leave the centre it
// was given untouched.
TEST(PostEffectClasses, ARayCentreProjectsThroughTheCameraOrKeepsItsValueWithoutAFiniteOne) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        glm::vec4 position; // seen through the identity: clip = position
        bool projected;
        glm::vec2 center;
    };
    // A w of 5e-7 is refused although 0.5 / 5e-7 is a finite 1000000, so closeness to zero counts
    // by itself. In the last case 3e38 / 1e-5 is beyond the largest float, about 3.4e38, and so
    // becomes infinite.
    for (const Case& c : std::initializer_list<Case>{{{0.5f, -0.25f, 0.0f, 1.0f}, true, {0.5f, -0.25f}},
                                                     {{1.0f, 0.5f, 0.0f, 2.0f}, true, {0.5f, 0.25f}},
                                                     {{0.5f, 0.25f, 0.0f, -1.0f}, true, {-0.5f, -0.25f}},
                                                     {{0.5f, 0.25f, 0.0f, 0.0f}, false, {0.1f, 0.2f}},
                                                     {{0.5f, 0.25f, 0.0f, 5e-7f}, false, {0.1f, 0.2f}},
                                                     {{0.5f, 0.25f, 0.0f, -5e-7f}, false, {0.1f, 0.2f}},
                                                     {{0.5f, 0.25f, 0.0f, nan}, false, {0.1f, 0.2f}},
                                                     {{inf, 0.25f, 0.0f, 1.0f}, false, {0.1f, 0.2f}},
                                                     {{nan, 0.25f, 0.0f, 1.0f}, false, {0.1f, 0.2f}},
                                                     {{3e38f, 0.25f, 0.0f, 1e-5f}, false, {0.1f, 0.2f}}}) {
        SCOPED_TRACE(testing::Message() << c.position.x << " " << c.position.w);
        // Both the input and the result. The starting value equals none of the projected centres,
        // so an untouched centre can be told from a computed one.
        glm::vec2 center{0.1f, 0.2f};
        EXPECT_EQ(ProjectRayCenter(glm::mat4(1.0f), c.position, center), c.projected);
        EXPECT_FLOAT_EQ(center.x, c.center.x);
        EXPECT_FLOAT_EQ(center.y, c.center.y);
    }
}
