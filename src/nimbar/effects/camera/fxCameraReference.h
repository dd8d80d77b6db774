#pragma once
// Gives the current render buffer the camera of a named camera effect, at
// the reference's place in the drawing order.
//
//   fx->SetState(1);        // OnStartDemo: the first effect named FxCamera in the
//                           // effect's timeline, else in the timelines around it
//   fx->ExternalUpdate();   // OnUpdate: fxCamera::ApplyToRenderBuffer on the camera found
//
// The search stops at the first effect of that Name, camera or not; only a
// camera is remembered, and a remembered one is replaced only by another
// camera found at a later start. The link falls back to none when the camera
// effect is destroyed, and a reference without a timeline finds nothing.
// The class record's group, colour and "FxCamera" come from the engine's
// class list.
#include "nimbar/core/DependencyLink.h"
#include "nimbar/effects/framework/FxClass.h"

#include <string>

class fxCamera;

class fxCameraReference : public FxClass<fxCameraReference, fxBase> {
public:
    static constexpr const char* kClassName = "fxCameraReference";
    using FxClass::FxClass;

    void OnStartDemo() override;
    void OnUpdate() override;

    std::string FxCamera;            // Name of the camera effect to follow
    DependencyLink<fxCamera> camera; // the camera found; not owned
};
