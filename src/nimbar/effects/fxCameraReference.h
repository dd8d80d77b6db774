#pragma once
// Gives the current render buffer the camera of a named camera effect.
//
// Minimal form: the class record and the "FxCamera" name, which the engine's
// class list declares with the class's group and colour; finding the camera
// and applying it come with the buffer control effects.
#include "nimbar/effects/framework/fxBase.h"

#include <memory>
#include <string>

class fxCameraReference : public fxBase {
public:
    explicit fxCameraReference(FxClassInfo* info);

    static FxClassInfo* GetClassInfo();
    static std::unique_ptr<fxBase> CreateInstance(FxClassInfo* info);

    std::string FxCamera; // Name of the camera effect to follow
};
