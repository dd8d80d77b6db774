#pragma once
// The counts that size an object's lists and loops (cells per circle, bars
// per row, cubes per edge) arrive from files and drivers unchecked: a count
// of a million overflows a product or hangs a frame, one below the minimum
// divides by zero. Each object clamps its counts into their declared range
// before it sizes or loops anything; the attribute keeps its stored value.
//
//   constexpr CountRange kBarsPerRow{4, 32};
//   AddCountAttribute(info, "NbVumeterX", sample, &fxObjVumeter::NbVumeterX, kBarsPerRow);
//   const int32_t columns = kBarsPerRow.Clamp(NbVumeterX);
#include "nimbar/effects/framework/FxClassInfo.h"

#include <algorithm>
#include <cstdint>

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
