/*
 * Registers each element of a float array as a named attribute at its field offset, measured on a
 * sample object, in one class info that is built on the first call and shared by default.
 */
#pragma once
// An effect of 1000 float attributes "Values[0]" .. "Values[999]", for the
// benchmarks that drive many attributes of one effect.
#include "nimbar/effects/framework/FieldOffset.h"
#include "nimbar/effects/framework/fxBase.h"

#include <string>

class fxManyValues : public fxBase {
public:
    static constexpr int kCount = 1000;

    explicit fxManyValues(FxClassInfo* info = DeclareAttributes()) : fxBase(info) {}
    static FxClassInfo* DeclareAttributes() {
        static FxClassInfo info(fxBase::DeclareAttributes(), "fxManyValues", nullptr);
        if (!info.attributes.empty()) return &info;
        // The sample gets info explicitly, because the default argument would call
        // DeclareAttributes again while the list is still empty, without end.
        const fxManyValues sample(&info);
        for (int i = 0; i < kCount; ++i)
            info.AddAttribute(FxAttributeType::Float, "Values[" + std::to_string(i) + "]",
                              FieldOffset(static_cast<const fxBase*>(&sample), &sample.values[i]));
        return &info;
    }
    FxAttribute* Attribute(int i) const { return classInfo->attributes[static_cast<size_t>(i)].get(); }

    float values[kCount] = {};
};
