/*
 * Drives the current fluid display from an effect's update, using parameters the effect holds
 * itself. An update first runs the clears still due after a start, then adds the moving source's
 * dye and push, and renders last, so a splat is already in the fields when the display renders
 * that frame. The source's place and hue depend only on local time and the settings, so the same
 * time gives the same source again.
 */
#include "nimbar/effects/vector/fxFluidDisplay.h"

#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/vector/fluid/CurrentFluidDisplay.h"

#include <glm/geometric.hpp>

#include <cmath>

namespace {

constexpr float kDyePerSecond = 5.0f; // the source's colour times this, each second
constexpr float kTwoPi = 6.2831853f;

// `color` turned round the grey axis by `angle` radians: its hue changes,
// its brightness stays.
glm::vec3 TurnHue(const glm::vec3& color, float angle) {
    // Each component is 1/sqrt(3), which makes the axis unit length, as the rotation formula below
    // requires. A third of a turn takes red (1, 0, 0) to green (0, 1, 0). In between, channels can
    // leave 0..1: half a turn gives (-1/3, 2/3, 2/3), whose sum is still 1.
    const glm::vec3 axis(0.57735027f);
    const float c = std::cos(angle), s = std::sin(angle);
    return color * c + glm::cross(axis, color) * s + axis * glm::dot(axis, color) * (1.0f - c);
}

} // namespace

void fxFluidDisplay::DeclareRecord(FxClassInfo& info) {
    info.group = "Fluid";
    info.editorColor = kEditorColor;
}

void fxFluidDisplay::DeclareOwnAttributes(FxClassInfo& info, const fxFluidDisplay& sample) {
    using Type = FxAttributeType;
    const FluidDisplayParams& p = sample.params;
    // A pointer to member cannot name a field nested inside `params`, so attributes are declared
    // from references into the sample. `field` must stay a reference: a copy would lie outside the
    // sample.
    auto add = [&](Type type, const char* name, const auto& field) {
        return info.AddAttributeAt(type, name, sample, field);
    };
    add(Type::Bool, "SystemTime", p.systemTime);
    add(Type::Float, "Density diffusion", p.densityDiffusion)->SetRange(0.0f, 10.0f);
    add(Type::Float, "Velocity diffusion", p.velocityDiffusion)->SetRange(0.0f, 10.0f);
    add(Type::Float, "Pressure", p.pressure)->SetRange(0.0f, 1.0f);
    add(Type::Int, "Pressure iterations", p.pressureIterations)->SetIntRange(0, FluidDisplayParams::kMaxPressureIterations);
    add(Type::Float, "Vorticity", p.vorticity)->SetRange(0.0f, 100.0f);
    add(Type::Bool, "Shading", p.shading);
    add(Type::Bool, "Clear color (at start)", p.clearColorAtStart);
    add(Type::Bool, "Clear speed (at start)", p.clearSpeedAtStart);
    add(Type::Float, "Bloom/Intensity", p.bloomIntensity)->SetRange(0.0f, 2.0f);
    add(Type::Float, "Bloom/Threshold", p.bloomThreshold)->SetRange(0.0f, 1.0f);
    add(Type::Float, "Sunrays/Weight", p.sunraysWeight)->SetRange(0.0f, 2.0f);
    info.AddAttribute(Type::Separator, "_Separator_", 0);
    add(Type::Bool, "DebugSplat/Enabled", sample.DebugSplatEnabled);
    add(Type::ColorRGB, "DebugSplat/Color", sample.DebugSplatColor);
    add(Type::Float, "DebugSplat/ColorUpdate", sample.DebugSplatColorUpdate)->SetRange(0.0f, 10.0f);
    add(Type::Float, "DebugSplat/Radius", sample.DebugSplatRadius)->SetRange(0.0f, 1.0f);
    add(Type::Float, "DebugSplat/Force", sample.DebugSplatForce);
    info.AddAttribute(Type::Separator, "_Separator_", 0);
    add(Type::Bool, "Debug Final", sample.DebugFinal);
    add(Type::Bool, "Debug Color", sample.DebugColor);
    add(Type::Bool, "Debug Speed", sample.DebugSpeed);
}

void fxFluidDisplay::OnPlay() { firstUpdate = true; }

void fxFluidDisplay::OnUpdate() {
    FluidDisplay* display = GetCurrentFluidDisplay();
    // Without a display the flag is left as it is, so the clears wait for the first update that
    // has one.
    if (!display) return;
    if (firstUpdate) {
        if (params.clearColorAtStart) {
            display->ClearBothSets(FluidTarget_Dye);
            display->ClearBothSets(FluidTarget_Final);
        }
        if (params.clearSpeedAtStart) {
            display->ClearBothSets(FluidTarget_Velocity);
            // The pressure of the old flow would push the still fluid again at once.
            display->ClearBothSets(FluidTarget_Pressure);
        }
        firstUpdate = false;
    }
    const float dt = FluidDisplay::StepTime(params.systemTime);
    if (DebugSplatEnabled && dt > 0.0f) FeedSplat(*display, dt); // only on frames the fluid steps
    // Rendered here: the buffer must not render it again when it is left.
    RenderBuffer::Current->ClearUsedDisplay(DisplayKind_Fluid);
    display->Render(&params, false);
}

FluidSplatSource fxFluidDisplay::GetSplatSource(float t) const {
    FluidSplatSource source;
    // Stays within 0.2..0.8 across and 0.10..0.20 up.
    source.point = {0.5f + 0.3f * std::sin(0.6f * t), 0.15f + 0.05f * std::sin(1.1f * t)};
    // The time derivative of the point above: 0.3 x 0.6 = 0.18 and 0.05 x 1.1 = 0.055. Change both
    // lines together.
    const glm::vec2 motion(0.18f * std::cos(0.6f * t), 0.055f * std::cos(1.1f * t));
    // The upward part is fixed at 1, so the vector never has zero length to normalize. The
    // sideways part reaches 0.36 at most, a lean of about 20 degrees.
    source.push = glm::normalize(glm::vec2(motion.x * 2.0f, 1.0f));
    source.color = TurnHue(DebugSplatColor, kTwoPi * 0.1f * DebugSplatColorUpdate * t);
    return source;
}

void fxFluidDisplay::FeedSplat(FluidDisplay& display, float dt) const {
    const FluidSplatSource source = GetSplatSource(localTime);
    // Splat rejects values that are not finite, so a NaN from a file or a
    // driver never reaches the fields.
    display.Splat(FluidTarget_Dye, source.point, DebugSplatRadius, source.color * (kDyePerSecond * dt));
    // Scaled by the step time like the dye, so the push per second does not depend on the frame
    // rate: a force of 6000 gives 100 on a step of 1/60 second.
    display.Splat(FluidTarget_Velocity, source.point, DebugSplatRadius,
                  glm::vec3(source.push * (DebugSplatForce * dt), 0.0f));
}
