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
// With "DebugSplat/Enabled" the effect also feeds the fluid on every frame
// the fluid steps: a source wandering over the lower part of the buffer (see
// GetSplatSource) drops its colour into the dye and pushes the flow upwards,
// so smoke rises from it; without it something else must seed the dye, or
// the fluid stays black. The three debug switches are stored and saved only.
#include "nimbar/effects/framework/FxClass.h"
#include "nimbar/vector/fluid/FluidDisplayParams.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>

class FluidDisplay;

// Where the splat source is and what it gives at an effect's local time.
struct FluidSplatSource {
    glm::vec2 point{0.0f};  // 0..1 across the buffer, y up
    glm::vec2 push{0.0f};   // unit direction of the push: upwards, bent by the source's motion
    glm::vec3 color{0.0f};  // the colour, its hue turned
};

class fxFluidDisplay : public FxClass<fxFluidDisplay, fxBase> {
public:
    static constexpr const char* kClassName = "fxFluidDisplay";
    static constexpr uint32_t kEditorColor = 0xff90a0d6; // the "Fluid" group's

    using FxClass::FxClass;

    static void DeclareRecord(FxClassInfo& info);
    static void DeclareOwnAttributes(FxClassInfo& info, const fxFluidDisplay& sample);

    void OnPlay() override;
    void OnUpdate() override;

    // The source at local time `t`: it sways across the middle of the buffer
    // near its bottom; "DebugSplat/ColorUpdate" turns the colour's hue that
    // many tenths of a turn a second (0 keeps it).
    FluidSplatSource GetSplatSource(float t) const;

    FluidDisplayParams params;
    bool DebugFinal = false;
    bool DebugColor = false;
    bool DebugSpeed = false;
    bool DebugSplatEnabled = false;     // "DebugSplat/Enabled"
    bool firstUpdate = true;            // the clears are due
    glm::vec3 DebugSplatColor{1.0f, 1.0f, 1.0f}; // "DebugSplat/Color"
    float DebugSplatColorUpdate = 0.0f; // "DebugSplat/ColorUpdate"
    float DebugSplatRadius = 0.25f;     // "DebugSplat/Radius"
    float DebugSplatForce = 6000.0f;    // "DebugSplat/Force": simulation texels a second, each second

private:
    // One frame's dye (the colour, kDyePerSecond of it a second) and push.
    void FeedSplat(FluidDisplay& display, float dt) const;
};
