#pragma once
// Display kind 1: a two-dimensional fluid. Each render advects the dye by a
// velocity field (with vorticity, a pressure solve and diffusion) on float
// targets at a reduced resolution, shades it, adds bloom and sun rays, and
// the image replaces the colour of the render buffer that is current.
//
//   FluidDisplaySetup setup;                          // usually a buffer effect's
//   FluidDisplay display;
//   display.Create("Default", 640, 360, &setup);     // name + ".Fluid", targets cleared
//   display.Render(&params, false);                   // one step at the frame's time, then the copy
//   display.Splat(FluidTarget_Dye, {0.5f, 0.2f}, 0.1f, {1, 0.5f, 0});  // dye (or motion) put in
//   display.GetTarget(FluidTarget_Dye);               // tests and effects seed or clear the fields
//
// The passes draw with the sixteen shared programs (FluidPrograms.h); a
// display keeps the uniform values it set in its own slots and uploads them
// on every pass, so displays with other parameters share the programs.
// Render leaves the draw binding, viewport, blending and colour mask as it
// found them. Main thread only; GL objects are released while the context
// exists.
#include "nimbar/render/target/Framebuffer.h"
#include "nimbar/vector/display/DisplayBase.h"
#include "nimbar/vector/fluid/FluidDisplayParams.h"
#include "nimbar/vector/fluid/FluidDisplaySetup.h"
#include "nimbar/vector/fluid/FluidProgramTable.h"

#include <glad/gl.h>
#include <glm/glm.hpp>

#include <array>
#include <memory>
#include <vector>

enum FluidTarget : int {
    FluidTarget_Final = 0, // ".Final": shaded dye, the display's image
    FluidTarget_Dye,       // ".Dye0"
    FluidTarget_Velocity,  // ".Velocity0"
    FluidTarget_Divergence,
    FluidTarget_Curl,
    FluidTarget_Pressure, // ".Pressure0"
    FluidTarget_Sunray,   // made only with a sunray resolution above 0
    FluidTarget_Temp,     // scratch of bloom and sun rays
    FluidTarget_TempBlur, // the sun-ray blur's second scratch: no pass samples its own target
    FluidTarget_Count
};

// The sides of every target of a display W x H. Scaled sides are
// trunc(side x resolution) kept within 1 .. side (a resolution that is NaN
// gives 1), so a small resolution on a small display still gets a target.
struct FluidTargetSizes {
    glm::ivec2 display{0, 0}; // ".Final", ".Temp"
    glm::ivec2 dye{0, 0};
    glm::ivec2 simulation{0, 0}; // velocity, divergence, curl, pressure
    glm::ivec2 sunray{0, 0};     // 0 x 0: no sun rays
    std::vector<glm::ivec2> bloom; // level i: (W >> (i + 1)) x (H >> (i + 1)), both at least 2
};
int ScaledFluidSide(int side, float resolution);
FluidTargetSizes GetFluidTargetSizes(int width, int height, const FluidDisplaySetup& setup);

struct FluidUniformSlot {
    GLint location = -1;
    glm::vec4 value{0.0f}; // the last value set
};

class FluidDisplay : public DisplayBase {
public:
    FluidDisplay();
    ~FluidDisplay() override;

    // The same size returns true at once, when created. Otherwise name +
    // ".Fluid", the base checks, the setup's values, the programs and the
    // targets, every buffer set cleared.
    bool Create(const std::string& name, int width, int height, const DisplaySetup* setup) override;
    bool Resize(int width, int height) override;
    void Release() override;
    // Copies `params` (null: the defaults), runs one step when the frame's
    // time is above 0 and finite, and copies the image into the current
    // render buffer. Nothing when not created.
    void Render(const DisplayParams* params, bool noClear) override;
    DisplayParams& GetParams() override { return params; }

    // Both buffer sets of a target cleared to the clear colour (0, 0, 0, 1),
    // the target's set flipped once (the display effect's clears at its start).
    void ClearBothSets(FluidTarget target);
    // Adds `value` inside a disc round `point` (0..1 across the display, y up)
    // whose radius is a fraction of the display's height, to the current set
    // of `target`: how dye and motion get into the fluid (rgb for the dye,
    // rg in simulation texels a second for the velocity). A value, point or
    // radius that is not finite, or a radius of 0 or less, adds nothing: NaN
    // would stay in the fields for good. GL state as Render leaves it.
    void Splat(FluidTarget target, glm::vec2 point, float radius, const glm::vec3& value);
    // This frame's simulation step: the main loop's frame step with
    // `systemTime`, else the playing timeline's (0 while it stands); 0 too
    // when it is not finite, which would carry NaN into every field for good.
    static float StepTime(bool systemTime);

    bool IsCreated() const { return created; }
    Framebuffer& GetTarget(FluidTarget target) { return targets[static_cast<size_t>(target)]; }
    const std::vector<std::unique_ptr<Framebuffer>>& GetBloomChain() const { return bloom; }
    const FluidDisplaySetup& GetSetup() const { return setup; }
    const FluidUniformSlot& GetSlot(int slot) const { return slots[static_cast<size_t>(slot)]; }
    int GetStepCount() const { return stepCount; }

    FluidDisplayParams params;

private:
    // Targets (FluidDisplay.cpp).
    void CreatePrograms();
    void CreateTargets();
    void ReleaseTargets();
    void CreateBloomTargets(const FluidTargetSizes& sizes);

    // Passes (FluidDisplayStep.cpp).
    void Step(float dt);
    void ApplyVorticity(float dt, const FluidDisplayParams& safe);
    void Project(const FluidDisplayParams& safe);
    void Advect(float dt, const FluidDisplayParams& safe);
    void Shade(const FluidDisplayParams& safe);
    void ApplyBloom(const FluidDisplayParams& safe);
    void ApplySunrays(const FluidDisplayParams& safe);
    void CopyIntoBuffer();
    void BeginPass(int program);
    void EndPass();
    void SetSlot(int slot, const glm::vec4& value);
    // A sampler slot: `texture` bound on its unit (or on `unit` for a slot
    // whose unit each pass chooses).
    void BindInput(int slot, GLuint texture, int unit = -1);
    // The current program's quad into `target`: set 0 is the current buffer
    // set, 1 the other one (then swapped by the caller).
    void DrawInto(Framebuffer& target, int setOffset = 0);

    std::array<Framebuffer, FluidTarget_Count> targets;
    std::vector<std::unique_ptr<Framebuffer>> bloom;
    std::array<FluidUniformSlot, kFluidSlotCount> slots{};
    FluidDisplaySetup setup;
    int currentProgram = -1;
    int stepCount = 0; // steps run since creation
    bool created = false;
    bool targetsComplete = false; // every target a step draws into exists
    bool holdsPrograms = false;
};
