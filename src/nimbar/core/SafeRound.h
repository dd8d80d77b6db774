#pragma once
// Float-to-int conversion that never hits undefined behaviour: values that
// are not numbers or do not fit are reported instead of converted.
//
//   int32_t n;
//   if (!TryRoundToInt32(value, n)) n = INT32_MIN;   // the caller picks the fallback
#include <cstdint>

// Rounds to the nearest integer, halves away from zero (2.5 -> 3, -2.5 -> -3).
// Returns false, leaving `result` alone, for NaN and for results outside int32.
bool TryRoundToInt32(double value, int32_t& result);
// Cuts toward zero (2.9 -> 2, -2.9 -> -2). Returns false, leaving `result`
// alone, for NaN and for results outside int32.
bool TryTruncateToInt32(double value, int32_t& result);

// Truncates toward zero as a cast does, but saturates at the int32 range
// instead of overflowing; NaN gives 0. For sizes worked out in floating point
// from what a user typed, where any answer is better than undefined behaviour.
int32_t TruncateToInt32Saturated(double value);
