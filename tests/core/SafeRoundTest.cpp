/*
 * Checks the conversions from double to int32_t at the edges of the range, where a plain cast
 * would be undefined. The Try functions return false and leave the output alone when the result
 * does not fit, and the saturating one gives the nearest limit instead. Each refused case
 * therefore expects the preset 7.
 */
#include "nimbar/core/SafeRound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(SafeRound, RoundsHalvesAwayFromZeroAndRefusesWhatDoesNotFit) {
    struct Case {
        double in;
        bool ok;
        int32_t out;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The range applies to the rounded result: 2147483647.5 would round up to 2147483648, one too
    // many, and is refused.
    for (const Case& c : std::initializer_list<Case>{{2.5, true, 3},
                                                     {-2.5, true, -3},
                                                     {2.4999, true, 2},
                                                     {2147483647.0, true, 2147483647},
                                                     {-2147483648.0, true, -2147483648},
                                                     {2147483647.5, false, 7},
                                                     {-2147483649.0, false, 7},
                                                     {3e9, false, 7},
                                                     {nan, false, 7},
                                                     {INFINITY, false, 7}}) {
        SCOPED_TRACE(c.in);
        int32_t out = 7;
        EXPECT_EQ(TryRoundToInt32(c.in, out), c.ok);
        EXPECT_EQ(out, c.out);
    }
}

// Both truncations: the one that refuses what does not fit, and the one that
// saturates at the int32 range (NaN gives 0).
TEST(SafeRound, TruncatesTowardZeroAndRefusesOrSaturatesWhatDoesNotFit) {
    struct Case {
        double in;
        bool ok;
        int32_t out, saturated;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The fraction is dropped before the range is checked, so 2147483647.9 and -2147483648.9 still
    // fit as the two limits. The next whole numbers, 2147483648 and -2147483649, are the first to
    // be refused or saturated.
    for (const Case& c : std::initializer_list<Case>{{2.9, true, 2, 2},
                                                     {-2.9, true, -2, -2},
                                                     {2147483647.9, true, 2147483647, 2147483647},
                                                     {-2147483648.9, true, -2147483648, -2147483648},
                                                     {2147483648.0, false, 7, 2147483647},
                                                     {-2147483649.0, false, 7, -2147483648},
                                                     {3e9, false, 7, 2147483647},
                                                     {nan, false, 7, 0},
                                                     {-INFINITY, false, 7, -2147483648}}) {
        SCOPED_TRACE(c.in);
        // Set again for every case, so a value written by an earlier one cannot pass for an
        // untouched output.
        int32_t out = 7;
        EXPECT_EQ(TryTruncateToInt32(c.in, out), c.ok);
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(TruncateToInt32Saturated(c.in), c.saturated);
    }
}
