/*
 * Checks the sinus driver's value as a weighted mean of sine waves mapped into a range. Each used
 * wave adds amplitude x sin(2 pi (t / period + phase)); the sum is divided by the sum of the
 * amplitudes, so -1..1 lands on min..max. The remaining tests cover wave counts outside 1 to 4,
 * weights that cancel and incomplete saved arrays.
 */
#include "nimbar/drivers/SinusDriver.h"

#include "support/DriverTestEffect.h"

#include <json/value.h>

#include <gtest/gtest.h>

#include <cmath>

TEST(SinusDriver, SumsItsWavesWeightedAndMapsThemIntoTheRange) {
    struct Case {
        const char* what;
        int32_t count;
        float periods[4], phases[4], amplitudes[4];
        float min, max, t, expected;
    };
    // Expected values worked out by hand from the sums of sines:
    //   defaults: 0.5 + 0.5 sin(pi t)
    //   two waves at t = 0.25: S = sin(pi / 4) + 0.5 sin(pi) = 0.7071068, W = 1.5,
    //   on -1..3: S x 2 / 1.5 + 1 = 1.9428090
    for (const Case& c : std::initializer_list<Case>{
             {"defaults at 0.5", 1, {2, 2, 2, 2}, {0, 0, 0, 0}, {1, 1, 1, 1}, 0, 1, 0.5f, 1.0f},
             {"defaults at 1", 1, {2, 2, 2, 2}, {0, 0, 0, 0}, {1, 1, 1, 1}, 0, 1, 1.0f, 0.5f},
             {"defaults at 0.25", 1, {2, 2, 2, 2}, {0, 0, 0, 0}, {1, 1, 1, 1}, 0, 1, 0.25f, 0.8535534f},
             {"two waves", 2, {2, 1, 9, 9}, {0, 0.25f, 9, 9}, {1, 0.5f, 9, 9}, -1, 3, 0.25f, 1.9428090f},
             {"unused waves ignored", 1, {4, 1, 1, 1}, {0.25f, 0, 0, 0}, {2, 5, 5, 5}, 10, 20, 0.0f, 20.0f},
             {"four waves", 4, {2, 2, 2, 2}, {0, 0.5f, 0, 0.5f}, {1, 1, 1, 1}, 0, 1, 0.5f, 0.5f},
         }) {
        SCOPED_TRACE(c.what);
        fxDriven effect;
        auto driver = ValueDriver<SinusDriver>(effect);
        driver._Count = c.count;
        // The four waves are filled whatever the count is, so the odd values in unused ones would
        // show up in the result if they were read.
        for (int k = 0; k < 4; ++k) {
            driver._Period[k] = c.periods[k];
            driver._Phase[k] = c.phases[k];
            driver._AmplitudeFactor[k] = c.amplitudes[k];
        }
        driver._fMin = c.min;
        driver._fMax = c.max;
        EXPECT_NEAR(EvaluateAt(driver, c.t), c.expected, 1e-5f);
    }
}

TEST(SinusDriver, ACountAboveFourUsesTheFourWavesItHolds) {
    fxDriven effect;
    auto four = ValueDriver<SinusDriver>(effect);
    four._Count = 4;
    // Sets the fourth wave apart from the other three, so leaving it out would change the result.
    four._Phase[3] = 0.25f;
    auto many = ValueDriver<SinusDriver>(effect);
    many._Count = 1000000;
    many._Phase[3] = 0.25f;
    for (float t : {0.0f, 0.3f, 1.7f}) EXPECT_EQ(EvaluateAt(many, t), EvaluateAt(four, t)) << t;
}

// Both the sum of the waves and the sum of the weights are 0 here, and 0 / 0 is NaN. In the last
// case two equal waves weighted 1 and -1 cancel exactly.
TEST(SinusDriver, NoWavesOrWeightsSummingToZeroGiveNotANumber) {
    fxDriven effect;
    for (int32_t count : {0, -3}) {
        auto driver = ValueDriver<SinusDriver>(effect);
        driver._Count = count;
        EXPECT_TRUE(std::isnan(EvaluateAt(driver, 0.25f))) << count;
    }
    auto cancelling = ValueDriver<SinusDriver>(effect);
    cancelling._Count = 2;
    cancelling._AmplitudeFactor[1] = -1.0f;
    EXPECT_TRUE(std::isnan(EvaluateAt(cancelling, 0.25f)));
}

TEST(SinusDriver, LoadsItsWaveArraysReadingAShortArraysMissingWavesAsZero) {
    fxDriven effect;
    auto driver = ValueDriver<SinusDriver>(effect);
    Json::Value json;
    json["_Count"] = 2;
    // Appending to a missing member turns it into an array, here with two of the four periods.
    json["_Period"].append(1.0);
    json["_Period"].append(4.0);
    json["_Phase"] = "not an array";
    driver.Load(json);
    EXPECT_EQ(driver._Count, 2);
    EXPECT_EQ(driver._Period[0], 1.0f);
    EXPECT_EQ(driver._Period[1], 4.0f);
    EXPECT_EQ(driver._Period[2], 0.0f);
    EXPECT_EQ(driver._Phase[0], 0.0f);
}
