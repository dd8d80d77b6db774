#pragma once
// Gives the current render buffer the camera of a named camera effect.
//
// Minimal form: the class record and the "FxCamera" name, which the engine's
// class list declares with the class's group and colour; finding the camera
// and applying it come with the buffer control effects.
#include "nimbar/effects/framework/FxClass.h"

#include <string>

class fxCameraReference : public FxClass<fxCameraReference, fxBase> {
public:
    static constexpr const char* kClassName = "fxCameraReference";
    using FxClass::FxClass;

    std::string FxCamera; // Name of the camera effect to follow
};
