// The two seed drivers: SeedDriverKeyframe and SeedDriverRange.
#include "nimbar/drivers/SeedDriverKeyframe.h"
#include "nimbar/drivers/SeedDriverRange.h"

#include "nimbar/core/RunMode.h"
#include "nimbar/effects/framework/DriverFactory.h"
#include "nimbar/effects/framework/EffectTimeline.h"
#include "nimbar/variables/VariableFloat.h"
#include "support/DriverTestEffect.h"
#include "support/ScopedRunMode.h"
#include "support/VariableTestSupport.h"

#include <json/value.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A seed "Mood" whose variable holds calm = `calm`, wild = `wild`.
class SeedFixture {
public:
    // Publishes one seed that reads the fixture's own variable. The seed is given the address of
    // `mood`, so the fixture has to stay alive and in place for as long as a driver may evaluate
    // against it.
    SeedFixture(float calm, float wild) {
        mood.values[0] = calm;
        mood.values[1] = wild;
        auto seed = std::make_unique<Seed>();
        seed->variable = &mood;
        // Ownership goes to SeedManager; the fixture keeps no handle to the seed and changes its
        // values through `mood`.
        SeedManager::Add(std::move(seed));
    }
    // Declared before `mood`, so it is constructed first and destroyed last.
    FreshVariableLists lists;
    // calm is component 0 and wild component 1; "Mood.wild" resolves to index 1 and marks bit 1 of
    // usedMask.
    VariableFloat mood{"Mood", "calm|wild"};
};

// Builds a driver on the effect's "Value" attribute and writes the seed fields straight in, not
// through Load. The name is set after construction, so the constructor cannot have looked it up;
// the first evaluation does that.
template <class D>
std::unique_ptr<D> SeedDriver(fxDriven& effect, const char* seedName, float low, float high) {
    auto driver = std::make_unique<D>(&effect, effect.Attribute("Value"));
    driver->seed._sSeedName = seedName;
    driver->seed._fRemap[0] = low;
    driver->seed._fRemap[1] = high;
    return driver;
}

} // namespace

// The result is 1 for low <= s < high and 0 otherwise, except that a high of 1 also admits s = 1.
// So 0.5 in [0, 0.5) gives 0, while 0.2 in [0.2, 0.8) gives 1.
TEST(SeedDriverRange, GivesOneWhileTheSeedValueLiesInTheRange) {
    struct Case {
        const char* seedName;
        float wild, low, high, expected;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"Mood.wild", 0.0f, 0, 1, 1},
             {"Mood.wild", 0.5f, 0, 1, 1},
             {"Mood.wild", 1.0f, 0, 1, 1},       // an upper end of 1 includes 1
             {"Mood.wild", 0.5f, 0, 0.5f, 0},    // else the upper end is outside
             {"Mood.wild", 0.25f, 0.5f, 1, 0},
             {"Mood.wild", 1.0f, 0.2f, 0.8f, 0},
             {"Mood.wild", 0.2f, 0.2f, 0.8f, 1},
             {"Mood", 0.9f, 0, 0.5f, 1},         // the seed's name: component 0, calm = 0
             {"Nobody", 0.9f, 0, 1, 1},          // no seed: s = 0
             {"Nobody", 0.9f, 0.1f, 1, 0},
             {"Nobody", 0.9f, -1, 0, 0},
         }) {
        SCOPED_TRACE(testing::Message() << c.seedName << " " << c.wild << " in [" << c.low << ", " << c.high << ")");
        // calm is 0 throughout, so the plain name "Mood" with wild = 0.9 passes [0, 0.5) only if
        // component 0 is read; wild would lie outside.
        SeedFixture seeds(0.0f, c.wild);
        fxDriven effect;
        auto driver = SeedDriver<SeedDriverRange>(effect, c.seedName, c.low, c.high);
        EXPECT_EQ(EvaluateAt(*driver, 0.0f), c.expected);
    }
}

// A missing seed reads as 0, so the 1 expected here requires the default range to contain 0.
TEST(SeedDriverRange, WithTheDefaultsAndNoSeedGivesOne) {
    FreshVariableLists lists;
    fxDriven effect;
    SeedDriverRange driver(&effect, effect.Attribute("Value"));
    EXPECT_EQ(EvaluateAt(driver, 0.0f), 1.0f);
}

TEST(SeedDriverKeyframe, AddsTheRemappedSeedValueToTheKeyFrameValue) {
    // At 60 ticks a second the key at frame 60 lies at 1 s, which puts 0.5 s halfway between the
    // values 1 and 3.
    ScopedTickRate rate(60.0f);
    struct Case {
        const char* what;
        const char* seedName;
        bool keys;
        float expected;
    };
    // Keys (0, 1) to (60, 3), linear: 2 at 0.5 s; remap 10 .. 20; wild = 0.25.
    for (const Case& c : std::initializer_list<Case>{
             {"keys and a seed", "Mood.wild", true, 2 + 10 + 10 * 0.25f},
             {"keys, no seed", "Nobody", true, 2 + 10},
             {"a seed, no keys", "Mood.wild", false, 10 + 10 * 0.25f},
             {"neither", "", false, 10},
         }) {
        SCOPED_TRACE(c.what);
        SeedFixture seeds(0.0f, 0.25f);
        fxDriven effect;
        // The driver adds low + (high - low) * s to the key value: 10 + 10 x 0.25 = 12.5, plus 2
        // from the keys, is 14.5. A missing seed has s = 0 and still adds the low end, 10.
        auto driver = SeedDriver<SeedDriverKeyframe>(effect, c.seedName, 10.0f, 20.0f);
        driver->_eInterpolation = KeyFrameInterpolation_Linear;
        if (c.keys) driver->SetKeys({{0, 1.0f, 1}, {60, 3.0f, 2}});
        EXPECT_FLOAT_EQ(EvaluateAt(*driver, 0.5f), c.expected);
        // ProducesValue answers for the keys alone: without them it is false, although the
        // evaluation above still returned the seed's share.
        EXPECT_EQ(driver->ProducesValue(), c.keys);
    }
}

TEST(SeedDriverKeyframe, ResolvesOnceAndMarksTheSeedElementUsed) {
    SeedFixture seeds(0.0f, 0.25f);
    fxDriven effect;
    // A remap of 0 to 1 passes the seed value through unchanged, so the results below are the
    // component itself.
    auto driver = SeedDriver<SeedDriverKeyframe>(effect, "Mood.wild", 0.0f, 1.0f);
    EXPECT_EQ(EvaluateAt(*driver, 0.0f), 0.25f);
    EXPECT_EQ(seeds.mood.usedMask, 0b10u);
    EXPECT_EQ(driver->seed._iIndex, 1);
    // The index found by the first evaluation is kept, so the new name is ignored and component 1
    // is still read. The value itself is fetched afresh, hence 0.5 and neither the earlier 0.25
    // nor calm's 0.
    driver->seed._sSeedName = "Mood.calm";
    seeds.mood.values[1] = 0.5f;
    EXPECT_EQ(EvaluateAt(*driver, 0.0f), 0.5f);
}

// "_iIndex" is a key of run mode 2 only, where a plain seed name reads the
// component it gives.
TEST(SeedDriverRange, ReadsTheIndexKeyOnlyInRunMode2) {
    struct Case {
        int runMode;
        const char* seedName;
        bool indexKey;
        float expected; // range [0.5, 1): wild = 0.75 is inside, calm = 0 is not
    };
    for (const Case& c : std::initializer_list<Case>{
             {2, "Mood", true, 1},       // "_iIndex" 1: wild
             {2, "Mood.calm", true, 0},  // a component name wins
             {0, "Mood", false, 0},      // component 0: calm
             {3, "Mood", false, 0},
         }) {
        SCOPED_TRACE(testing::Message() << "run mode " << c.runMode << ", " << c.seedName);
        // Set before the driver is built, saved and loaded, as the keys Save writes and the
        // component that is read both depend on the mode.
        ScopedRunMode mode(c.runMode);
        SeedFixture seeds(0.0f, 0.75f);
        fxDriven effect;
        auto driver = SeedDriver<SeedDriverRange>(effect, c.seedName, 0.5f, 1.0f);
        Json::Value saved;
        driver->Save(saved);
        EXPECT_EQ(saved.isMember("_iIndex"), c.indexKey);
        // Written in each case, also where Save left it out, to show that modes 0 and 3 ignore the
        // key even when it is present.
        saved["_iIndex"] = 1;
        driver->Load(saved);
        EXPECT_EQ(EvaluateAt(*driver, 0.0f), c.expected);
    }
}

TEST(SeedDriverKeyframe, BothSeedDriversAreMadeByTheFactoryWithTheirKeys) {
    struct Case {
        int32_t type;
        std::vector<std::string> keys;
    };
    fxDriven effect;
    for (const Case& c : std::initializer_list<Case>{
             {8, {"_eInterpolation", "_fParams", "_sSeedName", "_fRemap[0]", "_fRemap[1]"}},
             {9, {"_sSeedName", "_fRemap[0]", "_fRemap[1]"}},
         }) {
        SCOPED_TRACE(c.type);
        std::unique_ptr<NoneDriver> driver = DriverFactory::Create(&effect, c.type, effect.Attribute("Value"));
        ASSERT_NE(driver, nullptr);
        EXPECT_EQ(driver->runtimeType, c.type);
        EXPECT_EQ(c.type == 8, dynamic_cast<SeedDriverKeyframe*>(driver.get()) != nullptr);
        EXPECT_EQ(c.type == 9, dynamic_cast<SeedDriverRange*>(driver.get()) != nullptr);
        Json::Value saved;
        driver->Save(saved);
        // Six keys come on top of the listed ones, giving 11 for type 8 and 9 for type 9, so an
        // additional key fails here even when the listed ones are present.
        EXPECT_EQ(saved.size(), 6 + c.keys.size());
        for (const std::string& key : c.keys) EXPECT_TRUE(saved.isMember(key)) << key;
    }
}
