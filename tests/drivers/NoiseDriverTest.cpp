#include "nimbar/drivers/NoiseDriver.h"

#include "support/DriverTestEffect.h"
#include "support/NonFinite.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

TEST(FractalNoise1D, MatchesTheLayerSumWorkedOutByHand) {
    // x = 0.5, one layer: cell 0, x0 = 0.5, x1 = -0.5; hashes P[0] = 151 (gradient +8)
    // and P[1] = 160 (gradient +1); falloff (1 - 0.25)^4 = 0.31640625 on both sides:
    // (0.31640625 x 8 x 0.5 + 0.31640625 x 1 x -0.5) x 0.45 = 0.49833984375.
    EXPECT_NEAR(FractalNoise1D(0.5f, 0, 0.5f), 0.49833984375f, 1e-7f);
    struct Case {
        float x;
        int32_t octaves;
        float persistence, expected;
    };
    // The same sum over more layers (x doubling, the amplitude times the persistence).
    for (const Case& c : std::initializer_list<Case>{
             {0.1f, 4, 0.5f, 0.8264620f},
             {0.2f, 4, 0.5f, 0.9443739f},
             {0.37f, 4, 0.5f, 0.7653988f},
             {-1.3f, 2, 0.7f, -0.9203874f},
         }) {
        SCOPED_TRACE(c.x);
        EXPECT_NEAR(FractalNoise1D(c.x, c.octaves, c.persistence), c.expected, 2e-6f);
    }
}

TEST(FractalNoise1D, IsZeroAtEveryIntegerPosition) {
    for (float x : {0.0f, 1.0f, -7.0f, 255.0f, 256.0f, 1.0e6f, 1.0e12f})
        EXPECT_EQ(FractalNoise1D(x, 4, 0.5f), 0.0f) << x;
}

TEST(FractalNoise1D, StaysFiniteForAnyPositionAndCount) {
    struct Case {
        float x;
        int32_t octaves;
        float persistence;
    };
    for (const Case& c : std::initializer_list<Case>{
             {kNaN, 4, 0.5f},
             {kInf, 4, 0.5f},
             {-kInf, 4, 0.5f},
             {0.37f, INT_MAX, 0.5f},  // would spin (octaves + 1 overflows) without the cap
             {0.37f, INT_MAX, 1.0f},  // x doubles past the float range: those layers add 0
             // x = 0 stays finite when doubled: only the cap ends these layers
             // (without it the call would run two billion of them).
             {0.0f, INT_MAX - 1, 0.5f},
             {0.0f, INT_MAX - 1, 1.0f},
             {3.0e38f, 8, 0.5f},      // floor(x) far outside int32
             {-3.0e38f, 8, 0.5f},
             {1.0e-30f, 200, 0.9f},
         }) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.octaves);
        EXPECT_TRUE(std::isfinite(FractalNoise1D(c.x, c.octaves, c.persistence)));
    }
}

TEST(FractalNoise1D, ANegativeCountSumsNoLayers) {
    for (int32_t octaves : {-1, -2, INT_MIN}) EXPECT_EQ(FractalNoise1D(0.37f, octaves, 0.5f), 0.0f) << octaves;
}

TEST(FractalNoise1D, CellsRepeatEvery256) {
    // Only the cell's low 8 bits pick the hashes, also where the cell is beyond int32.
    for (float x : {0.25f, 3.5f, 100.75f, -20.5f})
        EXPECT_NEAR(FractalNoise1D(x + 256.0f, 0, 0.5f), FractalNoise1D(x, 0, 0.5f), 1e-4f) << x;
    // 2^31 + 0.5 is not a float, but 2^23 + 256 + 0.5 is: cells past 2^23 still hash by their low bits.
    EXPECT_NEAR(FractalNoise1D(8388608.5f + 256.0f, 0, 0.5f), FractalNoise1D(8388608.5f, 0, 0.5f), 1e-6f);
}

TEST(NoiseDriver, FollowsTheFractalNoiseOfItsPosition) {
    struct Case {
        const char* what;
        float period, phase, persistence, min, max, t, expected;
        int32_t octaves;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"defaults at 0: the middle", 2, 0, 0.5f, 0, 1, 0.0f, 0.5f, 4},
             {"defaults at a non-integer x", 2, 0, 0.5f, 0, 1, 0.74f, 0.8826994f, 4},
             {"range -2..6", 2, 0, 0.5f, -2, 6, 0.74f, 5.0615953f, 4},
             {"phase and persistence", 2, 0.25f, 0.7f, 0, 1, 1.3f, 0.5575988f, 2},
             {"one layer at x = 0.5", 1, 0, 0.5f, 0, 1, 0.5f, 0.5f + 0.5f * 0.49833984375f, 0},
         }) {
        SCOPED_TRACE(c.what);
        fxDriven effect;
        auto driver = ValueDriver<NoiseDriver>(effect);
        driver._fPeriod = c.period;
        driver._fPhase = c.phase;
        driver._fPersistence = c.persistence;
        driver._nOctaves = c.octaves;
        driver._fMin = c.min;
        driver._fMax = c.max;
        EXPECT_NEAR(EvaluateAt(driver, c.t), c.expected, 2e-6f);
    }
}

TEST(NoiseDriver, SteppingBlendsTowardsTheNextStepByItsEasing) {
    // Period 2, 10 steps per cycle, frozen half of each step. At t = 0.24 the
    // position is x = 0.12: step 1 (from x = 0.1 to 0.2), 0.2 of the way in;
    // at t = 0.29 it is 0.45 of the way in. With m = noise(0.1) = 0.8264620 and
    // o = noise(0.2) = 0.9443739 (4 octaves, persistence 0.5) the blend b gives
    // 0.5 + 0.5 (m + (o - m) b):
    //   None        b = 0 (still frozen before half the step)
    //   Linear      b = f / 0.5                     0.4    0.9
    //   Smoothstep  u = f / 0.5, b = (3 - 2u) u^2   0.352  0.972
    //   EaseOutBack u = f - 1, b = 1 + 2.70158 u^3 + 1.70158 u^2 (on the raw f)
    //   any other   b = f
    struct Case {
        int32_t easing;
        float atPoint24, atPoint29;
    };
    for (const Case& c : std::initializer_list<Case>{
             {NoiseFreezeEasing_None, 0.9132310f, 0.9132310f},
             {NoiseFreezeEasing_Linear, 0.9368134f, 0.9662914f},
             {NoiseFreezeEasing_Smoothstep, 0.9339835f, 0.9705362f},
             {NoiseFreezeEasing_EaseOutBack, 0.9548423f, 0.9760340f},
             {7, 0.9250222f, 0.9397612f},
         }) {
        SCOPED_TRACE(c.easing);
        fxDriven effect;
        auto driver = ValueDriver<NoiseDriver>(effect);
        driver._nFreezePerPeriod = 10;
        driver._fFreezeRatio = 0.5f;
        driver._iFreezeEasing = c.easing;
        EXPECT_NEAR(EvaluateAt(driver, 0.24f), c.atPoint24, 2e-5f);
        EXPECT_NEAR(EvaluateAt(driver, 0.29f), c.atPoint29, 2e-5f);
    }
}

TEST(NoiseDriver, WithEasingNoneTheSecondHalfOfAStepHoldsTheNextStepsNoise) {
    fxDriven effect;
    auto driver = ValueDriver<NoiseDriver>(effect);
    driver._nFreezePerPeriod = 10;
    driver._fFreezeRatio = 0.5f;
    // x = 0.135: step 1, 0.35 in -> the noise at 0.1; x = 0.175: 0.75 in -> the noise at 0.2.
    EXPECT_NEAR(EvaluateAt(driver, 0.27f), 0.5f + 0.5f * FractalNoise1D(0.1f, 4, 0.5f), 1e-5f);
    EXPECT_NEAR(EvaluateAt(driver, 0.35f), 0.5f + 0.5f * FractalNoise1D(0.2f, 4, 0.5f), 1e-5f);
}

TEST(NoiseDriver, FaultyParametersGiveFiniteValues) {
    struct Case {
        const char* what;
        float period, phase, t;
        int32_t octaves, freezePerPeriod;
        float freezeRatio;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"period 0", 0, 0, 1.0f, 4, 10, 0},
             {"period 0 at t = 0", 0, 0, 0.0f, 4, 10, 0},
             {"NaN phase", 2, kNaN, 1.0f, 4, 10, 0},
             {"infinite phase", 2, kInf, 1.0f, 4, 10, 0},
             {"octaves INT_MAX", 2, 0, 0.74f, INT_MAX, 10, 0},
             {"negative octaves", 2, 0, 0.74f, -5, 10, 0},
             {"huge time", 2, 0, 3.0e38f, 4, 10, 0},
             {"many steps of a huge time", 2, 0, 3.0e38f, 4, INT_MAX, 0.5f},
         }) {
        SCOPED_TRACE(c.what);
        for (int32_t easing = -1; easing <= 4; ++easing) {
            fxDriven effect;
            auto driver = ValueDriver<NoiseDriver>(effect);
            driver._fPeriod = c.period;
            driver._fPhase = c.phase;
            driver._nOctaves = c.octaves;
            driver._nFreezePerPeriod = c.freezePerPeriod;
            driver._fFreezeRatio = c.freezeRatio > 0.0f ? c.freezeRatio : (easing >= 0 ? 0.5f : 0.0f);
            driver._iFreezeEasing = easing;
            EXPECT_TRUE(std::isfinite(EvaluateAt(driver, c.t))) << "easing " << easing;
        }
    }
}

TEST(NoiseDriver, NegativeOctavesGiveTheMiddleOfTheRange) {
    fxDriven effect;
    auto driver = ValueDriver<NoiseDriver>(effect);
    driver._nOctaves = -5;
    driver._fMin = 2.0f;
    driver._fMax = 4.0f;
    EXPECT_EQ(EvaluateAt(driver, 0.74f), 3.0f);
}
