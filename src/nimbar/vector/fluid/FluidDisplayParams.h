#pragma once
// What a fluid display simulates and shades with: diffusion, pressure,
// vorticity, the time source, shading, the clears a display effect runs at its
// start, bloom and sun rays. A display keeps its own record; a display effect
// renders it with another, which the display copies first. A render without
// one (the buffer's own) goes back to these defaults.
//
//   FluidDisplayParams params;            // the defaults
//   params.vorticity = 10.0f;
//   display.Render(&params, false);       // CopyFrom, then one simulation step
//
// Values arrive from effect files and drivers unchecked; the simulation runs
// on GetSafe(), which keeps every value within what the passes can take.
#include "nimbar/vector/display/DisplayParams.h"

#include <cstdint>

class FluidDisplayParams : public DisplayParams {
public:
    static constexpr int32_t kMaxPressureIterations = 100; // passes a frame; files may ask for billions

    int GetKind() const override; // 1
    // Every field from a fluid record; null (or another kind) restores the defaults.
    void CopyFrom(const DisplayParams* other) override;
    // A copy the passes can run on: every float that is not finite takes its
    // default, diffusions, threshold and knee below 0 count as 0, the
    // pressure is clamped to 0..1 and the iterations to 0..100.
    FluidDisplayParams GetSafe() const;

    float densityDiffusion = 1.0f;  // "Density diffusion": dye loss per second, 1 / (1 + d x dt) a step
    float velocityDiffusion = 0.2f; // "Velocity diffusion"
    int32_t pressureIterations = 20; // "Pressure iterations": Jacobi passes of the pressure solve
    float pressure = 0.8f;          // "Pressure": the share of last frame's pressure kept
    float vorticity = 30.0f;        // "Vorticity": strength of the swirl confinement
    bool systemTime = false;        // "SystemTime": step by the frame step even when the timeline stands
    bool shading = true;            // "Shading": relief from the dye's brightness
    bool clearColorAtStart = false; // "Clear color (at start)": black dye when a display effect starts
    bool clearSpeedAtStart = false; // "Clear speed (at start)": still fluid when a display effect starts
    float bloomIntensity = 0.8f;    // "Bloom/Intensity": 0 skips the bloom
    float bloomThreshold = 0.6f;    // "Bloom/Threshold": brightness where the bloom starts
    float BloomKnee = 0.7f;         // share of the threshold over which the bloom fades in
    float sunraysWeight = 1.0f;     // "Sunrays/Weight": 0 skips the sun rays
};
