#pragma once
// The counts that size an object's lists and loops (cells per circle, bars
// per row, cubes per edge) arrive from files and drivers unchecked: a count
// of a million overflows a product or hangs a frame, one below the minimum
// divides by zero. Each object clamps its counts into their declared range
// before it sizes or loops anything; the attribute keeps its stored value.
//
//   constexpr CountRange kBarsPerSide{4, 32};
//   AddCountAttribute(info, "NbVumeterX", sample, &fxObjVumeter::NbVumeterX, kBarsPerSide);
//   const int32_t columns = CountInRange(*this, "NbVumeterX", NbVumeterX, kBarsPerSide);
#include "nimbar/effects/framework/FxClassInfo.h"

#include <algorithm>
#include <cstdint>

class fxBase;

struct CountRange {
    int32_t min;
    int32_t max;

    constexpr int32_t Clamp(int32_t count) const { return std::clamp(count, min, max); }
};

// An Int attribute whose declared range is the count's.
template <class Effect, class Owner>
FxAttribute* AddCountAttribute(FxClassInfo& info, const char* name, const Effect& sample, int32_t Owner::*field,
                               CountRange range) {
    return info.AddAttribute(FxAttributeType::Int, name, sample, field)->SetIntRange(range.min, range.max);
}

// The count clamped into its range. One outside it is logged with the
// effect's class and the count's name ("[fxObjCubemap] Cubes 1000 outside
// 1..16: 16 used"); with `lastReported`, only when it differs from the value
// reported last, so that a count read every frame logs once.
int32_t CountInRange(const fxBase& effect, const char* name, int32_t count, CountRange range,
                     int32_t* lastReported = nullptr);
