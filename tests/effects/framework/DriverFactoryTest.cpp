/*
 * Checks how an integer type id becomes a driver object, and how drivers go to JSON and come back.
 * Most tests pass an id, with an fxDriven effect and its "Value" attribute, to
 * DriverFactory::Create and look at the driver returned; the last builds the JSON by hand and lets
 * the effect load its own drivers. Two fields carry the id: runtimeType holds the low byte that
 * picked the class, while _eType holds the full 32 bits and is the one that is saved.
 */
#include "nimbar/effects/framework/DriverFactory.h"

#include "nimbar/drivers/ExpressionDriver.h"
#include "nimbar/drivers/FFTDriver.h"
#include "nimbar/drivers/KeyFrameDriver.h"
#include "nimbar/drivers/NoiseDriver.h"
#include "nimbar/drivers/SeedDriverKeyframe.h"
#include "nimbar/drivers/SeedDriverRange.h"
#include "nimbar/drivers/SequenceDriver.h"
#include "nimbar/drivers/SinusDriver.h"
#include "nimbar/drivers/TriangleDriver.h"
#include "nimbar/drivers/VariableDriver.h"

#include "support/DriverTestEffect.h"

#include <json/value.h>

#include <gtest/gtest.h>

namespace {

// Whether `driver` is of the class of type id `classType` (and not of a class derived from another's).
bool IsOfClass(const NoneDriver& driver, uint8_t classType) {
    switch (classType) {
    case DriverType_KeyFrame:
        // A dynamic_cast also succeeds for derived classes, so the second cast keeps a seed
        // keyframe driver from passing as a plain keyframe driver.
        return dynamic_cast<const KeyFrameDriver*>(&driver) && !dynamic_cast<const SeedDriverKeyframe*>(&driver);
    case DriverType_Sinus: return dynamic_cast<const SinusDriver*>(&driver);
    case DriverType_Triangle: return dynamic_cast<const TriangleDriver*>(&driver);
    case DriverType_Noise: return dynamic_cast<const NoiseDriver*>(&driver);
    case DriverType_Expression: return dynamic_cast<const ExpressionDriver*>(&driver);
    case DriverType_FFT: return dynamic_cast<const FFTDriver*>(&driver);
    case DriverType_Variable: return dynamic_cast<const VariableDriver*>(&driver);
    case DriverType_SeedKeyframe: return dynamic_cast<const SeedDriverKeyframe*>(&driver);
    case DriverType_SeedRange: return dynamic_cast<const SeedDriverRange*>(&driver);
    case DriverType_Sequence: return dynamic_cast<const SequenceDriver*>(&driver);
    // An id without a case counts as a mismatch, so a new driver type needs its own case here
    // before it can join the table below.
    default: return false;
    }
}

} // namespace

// The last five rows set bits above the low byte: 257 is 0x101 and gives class 1, 266 is 0x10A and
// gives 10, and -252 is 0xFFFFFF04 in two's complement and gives 4.
TEST(DriverFactory, ChoosesTheClassByTheLowEightBitsAndKeepsTheWholeId) {
    struct Case {
        int32_t type;
        uint8_t classType;
    };
    // Declared outside the loop because each driver keeps a pointer to the effect, which has to
    // outlive it.
    fxDriven effect;
    for (const Case& c : std::initializer_list<Case>{{1, 1},
                                                     {2, 2},
                                                     {3, 3},
                                                     {4, 4},
                                                     {5, 5},
                                                     {6, 6},
                                                     {7, 7},
                                                     {8, 8},
                                                     {9, 9},
                                                     {10, 10},
                                                     {257, 1},
                                                     {258, 2},
                                                     {0x7fffff03, 3},
                                                     {-252, 4},
                                                     {266, 10}}) {
        SCOPED_TRACE(c.type);
        std::unique_ptr<NoneDriver> driver = DriverFactory::Create(&effect, c.type, effect.Attribute("Value"));
        // Ends the test on null, since the checks below dereference the driver.
        ASSERT_NE(driver, nullptr);
        EXPECT_EQ(driver->runtimeType, c.classType);
        EXPECT_EQ(driver->_eType, c.type);
        EXPECT_EQ(driver->attribute, effect.Attribute("Value"));
        EXPECT_EQ(driver->effect, &effect);
        EXPECT_TRUE(IsOfClass(*driver, c.classType));
    }
}

TEST(DriverFactory, IdsWithoutADriverClassMakeNone) {
    fxDriven effect;
    // The low bytes are what count: 256 ends in 0 just as 0 does, and -1 and 0x7fffffff both end
    // in 255.
    for (int32_t type : {0, 11, 255, 256, -1, 0x7fffffff})
        EXPECT_EQ(DriverFactory::Create(&effect, type, effect.Attribute("Value")), nullptr) << type;
}

// 258 is 0x102, so the class comes from 2 while the saved number must still be 258.
TEST(DriverFactory, AnIdAboveEightBitsIsSavedBackWhole) {
    fxDriven effect;
    std::unique_ptr<NoneDriver> driver = DriverFactory::Create(&effect, 258, effect.Attribute("Value"));
    ASSERT_NE(driver, nullptr);
    Json::Value saved;
    driver->Save(saved);
    EXPECT_EQ(saved["_eType"].asInt(), 258);

    // Loading replaces only the persisted id; the class stays what it was made as.
    saved["_eType"] = 770;
    // 770 is 0x302, whose low byte is again 2, so the new id still fits the sinus class.
    driver->Load(saved);
    EXPECT_EQ(driver->_eType, 770);
    EXPECT_EQ(driver->runtimeType, DriverType_Sinus);
}

TEST(DriverFactory, EveryDriverClassSavesTheBaseKeysAndItsOwn) {
    struct Case {
        int32_t type;
        std::vector<std::string> keys;
    };
    const std::vector<std::string> base = {"_eType", "_attribName", "_fMin", "_fMax", "_fPeriod", "_fPhase"};
    fxDriven effect;
    for (const Case& c : std::initializer_list<Case>{
             {DriverType_KeyFrame, {"_eInterpolation", "_fParams"}}, // "_aKeys" only with keys
             {DriverType_Sinus, {"_Count", "_Period", "_Phase", "_AmplitudeFactor"}},
             {DriverType_Triangle, {"_fSymmetry"}},
             {DriverType_Noise,
              {"_nOctaves", "_fPersistence", "_nFreezePerPeriod", "_fFreezeRatio", "_iFreezeEasing"}},
             {DriverType_Expression, {"_sExpression", "nVarCount", "Vars"}},
             {DriverType_FFT, {"_fAmplification", "_fftMin", "_fftMax", "_fft_current_mode"}},
             {DriverType_Variable, {"_sVarName", "_fOffset", "_fScale"}},
             // "_iIndex" in run mode 2 only.
             {DriverType_SeedKeyframe, {"_eInterpolation", "_fParams", "_sSeedName", "_fRemap[0]", "_fRemap[1]"}},
             {DriverType_SeedRange, {"_sSeedName", "_fRemap[0]", "_fRemap[1]"}},
             {DriverType_Sequence, {"_fMap[0]", "_fMap[1]", "_bRemapping", "_bModulatedByFade", "_fExposedValue"}},
         }) {
        SCOPED_TRACE(c.type);
        std::unique_ptr<NoneDriver> driver = DriverFactory::Create(&effect, c.type, effect.Attribute("Value"));
        Json::Value saved;
        driver->Save(saved);
        std::vector<std::string> expected = base;
        expected.insert(expected.end(), c.keys.begin(), c.keys.end());
        // Equal size together with the membership checks makes the key set exact: a triangle
        // driver must save its six base keys plus "_fSymmetry", seven in all, and an eighth would
        // fail here.
        EXPECT_EQ(saved.size(), expected.size());
        for (const std::string& key : expected) EXPECT_TRUE(saved.isMember(key)) << key;
    }
}

TEST(DriverFactory, EffectJsonLoadsEveryDriverKind) {
    fxDriven effect;
    Json::Value properties(Json::objectValue);
    for (int32_t type = 1; type <= 10; ++type) {
        Json::Value driver(Json::objectValue);
        driver["_eType"] = type;
        driver["_attribName"] = "Value";
        // Indexing a missing key creates a null value, and the first append turns it into an
        // array.
        properties["_apAttribDrivers"].append(driver);
    }
    effect.Load(properties, Json::Value());
    std::vector<int> loaded;
    // Collected in list order, so a driver that was skipped, doubled or moved during loading
    // breaks the comparison with 1 to 10.
    for (const auto& driver : effect.drivers) loaded.push_back(driver->runtimeType);
    EXPECT_EQ(loaded, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}
