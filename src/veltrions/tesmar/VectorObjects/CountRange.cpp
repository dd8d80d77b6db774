/*
 * Clamps a count into its range and logs when that changed it.
 */
#include "veltrions/tesmar/VectorObjects/CountRange.h"

#include "nimbar/core/Log.h"
#include "nimbar/effects/framework/fxBase.h"

int32_t CountInRange(const fxBase& effect, const char* name, int32_t count, CountRange range, int32_t* lastReported) {
    const int32_t clamped = range.Clamp(count);
    // A count within range leaves lastReported alone, so 1000, 5, 1000 logs 1000 only once.
    if (clamped == count || (lastReported && *lastReported == count)) return clamped;
    if (lastReported) *lastReported = count;
    Log::Get().Print("[%s] %s %d outside %d..%d: %d used\n", effect.classInfo->className.c_str(), name, count,
                     range.min, range.max, clamped);
    return clamped;
}
