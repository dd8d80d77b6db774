/*
 * Checks the triangle driver's wave over one cycle, in which symmetry s sets the share spent
 * rising and the rest is spent falling.
 */
#include "nimbar/drivers/TriangleDriver.h"

#include "support/DriverTestEffect.h"

#include <gtest/gtest.h>

// f is the fractional part of t / period + phase. At t = -0.5 with period 2 it wraps from -0.25 to
// 0.75, giving w = 0 and the value 0.5. With s = 0 the wave just falls and with s = 1 it just
// rises, so neither saw divides by zero.
TEST(TriangleDriver, RisesForTheSymmetrysShareOfTheCycleThenFalls) {
    struct Case {
        const char* what;
        float symmetry, period, phase, min, max, t, expected;
    };
    // w = 2f / s - 1 while f < s, else 1 - 2 (f - s) / (1 - s); value = 0.5 (max - min) w + 0.5 (min + max).
    for (const Case& c : std::initializer_list<Case>{
             {"defaults at 0", 0.5f, 2, 0, 0, 1, 0.0f, 0.0f},
             {"defaults at 0.5", 0.5f, 2, 0, 0, 1, 0.5f, 0.5f},
             {"defaults at 1", 0.5f, 2, 0, 0, 1, 1.0f, 1.0f},
             {"defaults at 1.5", 0.5f, 2, 0, 0, 1, 1.5f, 0.5f},
             {"next cycle", 0.5f, 2, 0, 0, 1, 2.5f, 0.5f},
             {"falling saw", 0.0f, 2, 0, 0, 1, 0.5f, 0.75f},
             {"rising saw", 1.0f, 2, 0, 0, 1, 0.5f, 0.25f},
             {"phase a quarter", 0.5f, 2, 0.25f, 0, 1, 0.0f, 0.5f},
             {"skewed, on -4..4", 0.2f, 1, 0, -4, 4, 0.6f, 0.0f},
             {"before 0", 0.5f, 2, 0, 0, 1, -0.5f, 0.5f},
         }) {
        SCOPED_TRACE(c.what);
        fxDriven effect;
        auto driver = ValueDriver<TriangleDriver>(effect);
        driver._fSymmetry = c.symmetry;
        driver._fPeriod = c.period;
        driver._fPhase = c.phase;
        driver._fMin = c.min;
        driver._fMax = c.max;
        EXPECT_NEAR(EvaluateAt(driver, c.t), c.expected, 1e-6f);
    }
}
