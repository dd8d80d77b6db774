#pragma once
// Byte distance from an object's start to one of its fields, measured on a
// constructed sample. offsetof is only conditionally supported on classes
// with virtual functions (every effect, Texture, the transforms), so the
// attribute tree measures real objects instead.
//
//   const rvTransform3D sample;
//   size_t at = FieldOffset(&sample, &sample.pivot);
#include <cassert>
#include <cstddef>

inline size_t FieldOffset(const void* object, const void* field) {
    const std::ptrdiff_t distance = static_cast<const char*>(field) - static_cast<const char*>(object);
    assert(distance >= 0 && "field lies before the object: is fxBase the first base of the effect class?");
    return static_cast<size_t>(distance);
}
