#include "nimbar/core/SafeRound.h"

#include <cmath>

bool TryRoundToInt32(double value, int32_t& result) {
    const double rounded = std::round(value);
    // Written so that NaN fails both comparisons.
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) return false;
    result = static_cast<int32_t>(rounded);
    return true;
}
