#pragma once
// Renders the current render buffer's fluid display at its place in the
// drawing order with its own parameters (every one an attribute): one
// simulation step, and the fluid image replaces the buffer's colour there.
// The first update after each start can clear the dye, and the velocity with
// the pressure that would set it moving again.
//
//   fx->Start();            // OnPlay: the next update runs the clears it is set to
//   fx->ExternalUpdate();   // OnUpdate: the display rendered; the buffer does not render it again
//
// The splat and debug values are stored and saved with the effect only.
#include "nimbar/effects/framework/FxClass.h"
#include "nimbar/vector/fluid/FluidDisplayParams.h"

#include <glm/vec3.hpp>

#include <cstdint>

class fxFluidDisplay : public FxClass<fxFluidDisplay, fxBase> {
public:
    static constexpr const char* kClassName = "fxFluidDisplay";
    static constexpr uint32_t kEditorColor = 0xff90a0d6; // the "Fluid" group's

    using FxClass::FxClass;

    static void DeclareRecord(FxClassInfo& info);
    static void DeclareOwnAttributes(FxClassInfo& info, const fxFluidDisplay& sample);

    void OnPlay() override;
    void OnUpdate() override;

    FluidDisplayParams params;
    bool DebugFinal = false;
    bool DebugColor = false;
    bool DebugSpeed = false;
    bool DebugSplatEnabled = false;     // "DebugSplat/Enabled"
    bool firstUpdate = true;            // the clears are due
    glm::vec3 DebugSplatColor{1.0f, 1.0f, 1.0f}; // "DebugSplat/Color"
    float DebugSplatColorUpdate = 0.0f; // "DebugSplat/ColorUpdate"
    float DebugSplatRadius = 0.25f;     // "DebugSplat/Radius"
    float DebugSplatForce = 6000.0f;    // "DebugSplat/Force"
};
