#pragma once
// The final look over the current render buffer: fast approximate
// antialiasing, a colour grade (lift, gamma, gain, brightness, contrast,
// saturation) read from a 32 x 32 x 32 table, a tone map, a gamma curve, a
// vignette and blue-noise dither, in that order, each behind its switch.
//
//   fx->SetState(1);        // OnStartDemo: the table's texture made
//   fx->ExternalUpdate();   // the table baked when a grading setting changed, then the pass
//
// A compute program bakes the grade into the table only when a setting or
// the luma profile changed (a NaN setting counts as changed every frame), so
// a frame costs one copy and one full-screen pass; "Show LUT" shows the
// table as its 32 slices side by side in the bottom-left 1024 x 32 pixels,
// "Show Edges" the antialiased pixels in green. The buffer's alpha is never
// written. Every grading pass dithers with one blue-noise picture
// (PostBlueNoise); a missing picture is not read again and dithers with black.
#include "nimbar/effects/post/PostPass.h"
#include "nimbar/effects/framework/FxClass.h"
#include "nimbar/render/shader/shShader.h"

#include <glad/gl.h>

#include <tuple>

// The dither's blue noise, built with the engine's globals.
struct PostBlueNoise : SharedPostPicture {
    static constexpr const char* kFile = "img/Shadertoy/BlueNoise1024.png";

    PostBlueNoise() : SharedPostPicture(kFile) {}
    static PostBlueNoise& Get();
};

enum LumaProfile : int {
    LumaProfile_Rec709 = 0, // also Rec. 2020's weights
    LumaProfile_Rec601 = 1,
};

// A grading setting and the value the table was last baked with.
template <class T>
struct TrackedUniform {
    StoredUniform<T> uniform;
    T last;

    // True when the value differs from the last one (NaN always does), which
    // then becomes the last one.
    bool TakeChange() {
        const bool changed = !(uniform.value == last);
        last = uniform.value;
        return changed;
    }
};

// Bakes the grade into the table: one invocation per texel, 4 x 4 x 4 per group.
class shColorGradingLUTGen : public shShader {
public:
    static constexpr int kSide = 32;
    static constexpr int kLocalSize = 4;

    shColorGradingLUTGen();

    // The compute stage where it has no text yet, the build, every uniform looked up.
    void Init() override;

    // Sets `recompute` when a grading setting changed since the last call;
    // while it is set, bakes `table` with `profile`'s luma weights, logs
    // "[shColorGradingLUTGen] recalculating LUT" and clears it. Returns
    // whether it baked. The program stays bound until End.
    bool Compute(GLuint table, int profile, bool& recompute);
    // The change test of Compute alone: true when any setting changed.
    bool TakeChanges();

    auto Uniforms() {
        return std::tie(lift.uniform, gamma.uniform, gain.uniform, brightness.uniform, contrast.uniform,
                        saturation.uniform, inverseSaturation.uniform, lumaProfile);
    }

    TrackedUniform<float> lift{{"LIFT", 0.0f}, -1.0f};
    TrackedUniform<float> gamma{{"GAMMA", 0.0f}, -1.0f};
    TrackedUniform<float> gain{{"GAIN", 0.0f}, -1.0f};
    TrackedUniform<float> brightness{{"BRIGHTNESS", 0.0f}, -1.0f};
    TrackedUniform<float> contrast{{"CONTRAST", 0.0f}, -1.0f};
    TrackedUniform<float> saturation{{"SATURATION", 0.0f}, -1.0f};
    TrackedUniform<bool> inverseSaturation{{"INV_SATURATION", false}, false};
    StoredUniform<int> lumaProfile{"LUMA_COLOR_PROFILE", 0};

protected:
    void OnCompiled() override;
};

// The full-screen pass. Its Begin does nothing: the effect calls BindInputs.
class shPostColorGradingAA : public shPostProgram<shPostColorGradingAA> {
public:
    shPostColorGradingAA();

    // The blue noise loaded when no pass has tried it yet, then the shared Init.
    void Init() override;
    void Begin() override {}
    // The shared steps (the copy on unit 0), the table on unit 1, the blue
    // noise on unit 2, the switch and profile stored, the reduce factors
    // derived, every uniform uploaded.
    void BindInputs(GLuint table, bool showTable, int profile);

    // 1 / 2^n for the reduce settings, n taken within 0..24 (a stored value
    // outside the editing range neither overflows nor divides by 0).
    static float ReduceFactor(int power);

    auto Uniforms() {
        return std::tie(frame, table, blueNoise, showTable, showEdges, lumaProfile, tonemapProfile, applyDither,
                        ditherPower, applyGamma, applyVignette, vignettePower, applyGrading, applyAA, lumaThreshold,
                        mulReduce, minReduce, maxSpan);
    }

    StoredUniform<int> frame{"sFramebuffer", 0};        // the copy's unit
    StoredUniform<int> table{"sColorGradingLUT", 1};    // the table's unit
    StoredUniform<int> blueNoise{"sBlueNoise", 2};      // the blue noise's unit
    StoredUniform<bool> showTable{"SHOW_LUT", false};
    StoredUniform<bool> showEdges{"FXAA_SHOW_EDGES", false};
    StoredUniform<int> lumaProfile{"LUMA_COLOR_PROFILE", 0};
    StoredUniform<int> tonemapProfile{"TONEMAP_PROFILE", 0};
    StoredUniform<bool> applyDither{"APPLY_DITHER", false};
    StoredUniform<float> ditherPower{"DITHER_POW", 3.0f};
    StoredUniform<bool> applyGamma{"APPLY_GAMMA", true};
    StoredUniform<bool> applyVignette{"APPLY_VIGNETTING", false};
    StoredUniform<float> vignettePower{"VIGNETTING_POW", 0.25f};
    StoredUniform<bool> applyGrading{"APPLY_GRADING", false};
    StoredUniform<bool> applyAA{"APPLY_AA", false};
    StoredUniform<float> lumaThreshold{"FXAA_LUMA_THRESHOLD", 0.5f};
    StoredUniform<float> mulReduce{"FXAA_MUL_REDUCE", 0.125f};    // derived from mulReducePower
    StoredUniform<float> minReduce{"FXAA_MIN_REDUCE", 1.0f / 128}; // derived from minReducePower
    StoredUniform<int> maxSpan{"FXAA_MAX_SPAN", 8};
    int mulReducePower = 3;
    int minReducePower = 7;
};

class fxPostColorGradingAA : public FxClass<fxPostColorGradingAA, fxBase> {
public:
    static constexpr const char* kClassName = "fxPostColorGradingAA";
    using FxClass::FxClass;
    ~fxPostColorGradingAA() override;

    static void DeclareRecord(FxClassInfo& info);
    static void DeclareOwnAttributes(FxClassInfo& info, const fxPostColorGradingAA& sample);

    void OnStartDemo() override;
    void OnKillDemo() override;
    void OnUpdate() override;

    GLuint GetTable() const { return table; }

    shColorGradingLUTGen tableProgram;
    shPostColorGradingAA program;
    GLuint table = 0;           // the 3D table's texture; 0 when none
    bool recompute = true;      // set at construction and by every release
    bool showTable = false;     // "ColorGrading/Show LUT"
    int lumaProfile = 0;        // "Luma Color Profile"
    int tableProfile = -1;      // the profile last used for the table

private:
    void ReleaseTable();
};
