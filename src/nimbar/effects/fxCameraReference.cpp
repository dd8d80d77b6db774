/*
 * Supplies the class record and the factory; the record is a function-local static, built on the
 * first GetClassInfo call.
 */
#include "nimbar/effects/fxCameraReference.h"

fxCameraReference::fxCameraReference(FxClassInfo* info) : fxBase(info) {}

FxClassInfo* fxCameraReference::GetClassInfo() {
    static FxClassInfo info(fxBase::GetClassInfo(), "fxCameraReference", &fxCameraReference::CreateInstance);
    return &info;
}

std::unique_ptr<fxBase> fxCameraReference::CreateInstance(FxClassInfo* info) {
    return std::make_unique<fxCameraReference>(info);
}
