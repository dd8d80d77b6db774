#pragma once
// A worn video tape over the current render buffer: barrel distortion,
// horizontal and vertical jumps, wobble with colour fringes, noise lines,
// rolling white stripes, scan-line banding, grain, a pulsing vignette and a
// tint towards the production-wide monochrome colour (the "MonochromeColor"
// of the current fxDemoGlobalParams, read at every Begin).
//
//   fx->ExternalUpdate();   // the first frame builds the program; then the pass, alpha untouched
//
// Each of the nine treatments has an amount (the ">>" attributes; the two
// jumps share one switch); one not above 0.0001 is compiled out, so driving
// an amount across 0.0001 rebuilds the program in that frame. Every pass
// samples one noise picture on unit 1, loaded once per process
// (PostVHSNoise; a missing picture is not read again and samples black).
// The buffer's alpha is never written. DrawRect limits the pass to a
// rectangle (PostRegion).
#include "nimbar/effects/post/PostPass.h"
#include "nimbar/effects/framework/FxClass.h"

#include <glm/vec4.hpp>

#include <array>
#include <tuple>

// The noise picture every VHS pass samples, built with the engine's globals.
struct PostVHSNoise : SharedPostPicture {
    static constexpr const char* kFile = "img/Shadertoy/RGBANoiseMedium256.png";

    PostVHSNoise() : SharedPostPicture(kFile) {}
    static PostVHSNoise& Get();
};

// The treatments' compile-time switches, in the program's order.
enum PostVHSSwitch : int {
    PostVHSSwitch_ScreenDistortion,
    PostVHSSwitch_Vignette,
    PostVHSSwitch_Monochrome,
    PostVHSSwitch_Noise,
    PostVHSSwitch_HblLines,
    PostVHSSwitch_Jumps,
    PostVHSSwitch_WhiteLines,
    PostVHSSwitch_NoiseLines,
    PostVHSSwitch_Wobble,
    PostVHSSwitch_Count
};

class shPostVHS : public shPostRegionProgram<shPostVHS> {
public:
    static constexpr float kSwitchOffAtOrBelow = 0.0001f;
    static const char* const kSwitchNames[PostVHSSwitch_Count];

    shPostVHS();

    // The noise picture loaded when no pass has tried it yet, then the shared Init.
    void Init() override;
    // The switches (a change rebuilds the program here), the shared steps, the
    // noise on unit 1, the region back to the whole viewport, the global
    // monochrome colour, every uniform.
    void Begin() override;

    // Each switch from its amounts, remembered and written as a constant;
    // true when one changed.
    bool WriteSwitches();
    const std::array<int, PostVHSSwitch_Count>& GetSwitches() const { return switches; }

    auto Uniforms() {
        return std::tie(frame, noise, region.uv, screenDistortion, vignette, vignetteAperture, vignetteOscillation,
                        monochrome, monochromeColor, noiseAmount, noiseScale, hblLines, hblLinesHeight,
                        hblLinesSpeed, jumpVertical, jumpVerticalFreq, jumpHorizontal, jumpHorizontalFreq, whiteLines,
                        whiteLinesStart, whiteLinesEnd, whiteLinesHeight, noiseLines, noiseLinesFreq, wobble,
                        wobbleBand);
    }

    StoredUniform<int> frame{"iChannel0", 0}; // the copy's unit
    StoredUniform<int> noise{"iChannel1", 1}; // the noise picture's unit
    StoredUniform<float> screenDistortion{"SCREEN_DISTORTION", 0.2f};
    StoredUniform<float> vignette{"VIGNETTE", 0.2f};
    StoredUniform<float> vignetteAperture{"VIGNETTE_APERTURE", 3.0f};
    StoredUniform<float> vignetteOscillation{"VIGNETTE_OSCILLATION", 0.3f};
    StoredUniform<float> monochrome{"MONOCHROME", 0.0f};
    StoredUniform<glm::vec4> monochromeColor{"MONOCHROME_COLOR", glm::vec4(1.0f)}; // the global one, every Begin
    StoredUniform<float> noiseAmount{"NOISE", 0.5f};
    StoredUniform<float> noiseScale{"NOISE_SCALE", 4.0f};
    StoredUniform<float> hblLines{"HBL_LINES", 0.1f};
    StoredUniform<float> hblLinesHeight{"HBL_LINES_HEIGHT", 0.5f};
    StoredUniform<float> hblLinesSpeed{"HBL_LINES_SPEED", 1.0f};
    StoredUniform<float> jumpVertical{"JUMP_VERTICAL", 0.0f};
    StoredUniform<float> jumpVerticalFreq{"JUMP_VERTICAL_FREQ", 0.01f};
    StoredUniform<float> jumpHorizontal{"JUMP_HORIZONTAL", 0.1f};
    StoredUniform<float> jumpHorizontalFreq{"JUMP_HORIZONTAL_FREQ", 0.01f};
    StoredUniform<float> whiteLines{"WHITE_LINES", 0.1f};
    StoredUniform<float> whiteLinesStart{"WHITE_LINES_START", 0.2f};
    StoredUniform<float> whiteLinesEnd{"WHITE_LINES_END", 0.3f};
    StoredUniform<float> whiteLinesHeight{"WHITE_LINES_HEIGHT", 1.0f};
    StoredUniform<float> noiseLines{"NOISE_LINES", 1.0f};
    StoredUniform<float> noiseLinesFreq{"NOISE_LINES_FREQ", 1.0f};
    StoredUniform<float> wobble{"WOBBLE", 0.3f};
    StoredUniform<float> wobbleBand{"WOBBLE_BAND", 0.0f};

private:
    std::array<int, PostVHSSwitch_Count> switches{1, 1, 1, 1, 1, 1, 1, 1, 1}; // as last written
};

class fxPostVHS : public FxClass<fxPostVHS, fxBase> {
public:
    static constexpr const char* kClassName = "fxPostVHS";
    using FxClass::FxClass;

    static void DeclareRecord(FxClassInfo& info);
    static void DeclareOwnAttributes(FxClassInfo& info, const fxPostVHS& sample);

    void OnUpdate() override;

    shPostVHS program;
};
