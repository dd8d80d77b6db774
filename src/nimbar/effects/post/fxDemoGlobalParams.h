#pragma once
// Production-wide parameters that any code reads without knowing which
// timeline item gives them: today the "MonochromeColor" the VHS pass tints
// towards.
//
//   const fxDemoGlobalParams* globals = fxDemoGlobalParams::GetCurrent();
//   glm::vec4 tint = globals ? globals->MonochromeColor : glm::vec4(1.0f);
//
// A default instance (1, 1, 1, 1), built with the engine's globals and never
// on a timeline, is current until an item's effect is initialised (state 1:
// when its timeline loads, whatever its span); that effect then stays
// current until it goes back to state 0 or is destroyed, which makes the
// default current again, even when another item is still initialised. With
// several items the one initialised last is current. Drivers move the colour
// only while the item plays; outside its span it keeps its last values.
#include "nimbar/effects/framework/FxClass.h"

#include <glm/vec4.hpp>

class fxDemoGlobalParams : public FxClass<fxDemoGlobalParams, fxBase> {
public:
    static constexpr const char* kClassName = "fxDemoGlobalParams";
    using FxClass::FxClass;
    ~fxDemoGlobalParams() override;

    static void DeclareRecord(FxClassInfo& info);
    static void DeclareOwnAttributes(FxClassInfo& info, const fxDemoGlobalParams& sample);

    // The process-wide default, built on the first call.
    static fxDemoGlobalParams& GetDefault();
    // The parameters in force: the default, or the item's effect initialised
    // last. Null only while the engine's globals are destroyed at exit.
    static const fxDemoGlobalParams* GetCurrent();

    void OnStartDemo() override;
    void OnKillDemo() override;

    glm::vec4 MonochromeColor{1.0f, 1.0f, 1.0f, 1.0f};
};
