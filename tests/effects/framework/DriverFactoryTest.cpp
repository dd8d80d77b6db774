#include "nimbar/effects/framework/DriverFactory.h"

#include "nimbar/drivers/KeyFrameDriver.h"
#include "nimbar/drivers/NoiseDriver.h"
#include "nimbar/drivers/SinusDriver.h"
#include "nimbar/drivers/TriangleDriver.h"

#include "support/DriverTestEffect.h"

#include <json/value.h>

#include <gtest/gtest.h>

TEST(DriverFactory, ChoosesTheClassByTheLowEightBitsAndKeepsTheWholeId) {
    struct Case {
        int32_t type;
        uint8_t classType;
    };
    fxDriven effect;
    for (const Case& c : std::initializer_list<Case>{{1, 1}, {2, 2}, {3, 3}, {4, 4}, {257, 1}, {258, 2}, {0x7fffff03, 3}, {-252, 4}}) {
        SCOPED_TRACE(c.type);
        std::unique_ptr<NoneDriver> driver = DriverFactory::Create(&effect, c.type, effect.Attribute("Value"));
        ASSERT_NE(driver, nullptr);
        EXPECT_EQ(driver->runtimeType, c.classType);
        EXPECT_EQ(driver->_eType, c.type);
        EXPECT_EQ(driver->attribute, effect.Attribute("Value"));
        EXPECT_EQ(driver->effect, &effect);
        const bool rightClass = (c.classType == DriverType_KeyFrame && dynamic_cast<KeyFrameDriver*>(driver.get())) ||
                                (c.classType == DriverType_Sinus && dynamic_cast<SinusDriver*>(driver.get())) ||
                                (c.classType == DriverType_Triangle && dynamic_cast<TriangleDriver*>(driver.get())) ||
                                (c.classType == DriverType_Noise && dynamic_cast<NoiseDriver*>(driver.get()));
        EXPECT_TRUE(rightClass);
    }
}

TEST(DriverFactory, IdsWithoutADriverClassMakeNone) {
    fxDriven effect;
    for (int32_t type : {0, 11, 255, 256, -1, 0x7fffffff})
        EXPECT_EQ(DriverFactory::Create(&effect, type, effect.Attribute("Value")), nullptr) << type;
}

TEST(DriverFactory, AnIdAboveEightBitsIsSavedBackWhole) {
    fxDriven effect;
    std::unique_ptr<NoneDriver> driver = DriverFactory::Create(&effect, 258, effect.Attribute("Value"));
    ASSERT_NE(driver, nullptr);
    Json::Value saved;
    driver->Save(saved);
    EXPECT_EQ(saved["_eType"].asInt(), 258);

    // Loading replaces only the persisted id; the class stays what it was made as.
    saved["_eType"] = 770;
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
         }) {
        SCOPED_TRACE(c.type);
        std::unique_ptr<NoneDriver> driver = DriverFactory::Create(&effect, c.type, effect.Attribute("Value"));
        Json::Value saved;
        driver->Save(saved);
        std::vector<std::string> expected = base;
        expected.insert(expected.end(), c.keys.begin(), c.keys.end());
        EXPECT_EQ(saved.size(), expected.size());
        for (const std::string& key : expected) EXPECT_TRUE(saved.isMember(key)) << key;
    }
}
