#pragma once
// How the vector display's arrays and GPU buffers grow: to the larger of the
// count needed and twice the capacity, never past the largest int. A count
// that rises a little every frame (a text being written out) then reallocates
// a handful of times instead of at every frame, which would leave the heap
// behind the driver's buffers fragmented and the process growing.
#include <algorithm>
#include <climits>

constexpr int GrownCapacity(int capacity, int needed) {
    const int doubled = capacity > INT_MAX / 2 ? INT_MAX : 2 * capacity;
    return std::max(needed, doubled);
}
