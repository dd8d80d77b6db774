/*
 * Converts doubles to int32_t by making them whole first and range-checking the result, so
 * 2147483647.5 fits when truncated but not when rounded.
 */
#include "nimbar/core/SafeRound.h"

#include <cmath>

namespace {

bool StoreIfInt32(double whole, int32_t& result) {
    // Written so that NaN fails both comparisons.
    if (!(whole >= -2147483648.0 && whole <= 2147483647.0)) return false;
    result = static_cast<int32_t>(whole);
    return true;
}

} // namespace

bool TryRoundToInt32(double value, int32_t& result) { return StoreIfInt32(std::round(value), result); }

bool TryTruncateToInt32(double value, int32_t& result) { return StoreIfInt32(std::trunc(value), result); }

int32_t TruncateToInt32Saturated(double value) {
    int32_t result = 0;
    // A failed try leaves result at 0, which is what NaN returns.
    if (TryTruncateToInt32(value, result) || std::isnan(value)) return result;
    return value < 0.0 ? INT32_MIN : INT32_MAX;
}
