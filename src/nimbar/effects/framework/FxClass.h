#pragma once
// The three class functions every effect class has, written once: its shared
// record (GetClassInfo), its factory (CreateInstance) and DeclareAttributes,
// which declares the parent's attributes first and this class's own on the
// first call only. A class derives from FxClass<Itself, Parent> and writes
// only its name, its record's settings and its attributes:
//
//   class fxCamera : public FxClass<fxCamera, fxBase> {
//   public:
//       static constexpr const char* kClassName = "fxCamera";
//       using FxClass::FxClass;                           // fxCamera(FxClassInfo* info)
//       static void DeclareRecord(FxClassInfo& info) { info.group = "Camera"; }
//       static void DeclareOwnAttributes(FxClassInfo& info, const fxCamera& sample) {
//           info.AddAttribute(FxAttributeType::Float, "Fov", sample, &fxCamera::fov)->SetRange(1, 179);
//       }
//       float fov = 60.0f;
//   };
//
// DeclareRecord runs before the sample is made (a record marked
// perInstanceAttributes gives its sample a private chain too); attribute
// offsets are measured on the sample. Both hooks, and ParentRecord (the record
// the class's record hangs below), may be left out.
#include "nimbar/effects/framework/FxClassInfo.h"
#include "nimbar/effects/framework/fxBase.h"

#include <memory>

template <class Effect, class Parent>
class FxClass : public Parent {
public:
    using Parent::Parent;

    static FxClassInfo* GetClassInfo() {
        static FxClassInfo info(Effect::ParentRecord(), Effect::kClassName, &FxClass::CreateInstance);
        return &info;
    }
    static std::unique_ptr<fxBase> CreateInstance(FxClassInfo* info) { return std::make_unique<Effect>(info); }
    static FxClassInfo* DeclareAttributes() {
        Parent::DeclareAttributes();
        FxClassInfo* info = GetClassInfo();
        if (!info->attributes.empty()) return info;
        Effect::DeclareRecord(*info);
        const Effect sample(info);
        Effect::DeclareOwnAttributes(*info, sample);
        return info;
    }

    // What a class leaves out.
    static FxClassInfo* ParentRecord() { return Parent::GetClassInfo(); }
    static void DeclareRecord(FxClassInfo&) {}
    static void DeclareOwnAttributes(FxClassInfo&, const Effect&) {}
};
