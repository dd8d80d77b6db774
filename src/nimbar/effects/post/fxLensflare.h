#pragma once
// A screen-space lens flare added onto "Default": its colour shrunk through
// a chain of half-size targets, a flare pass of mirrored ghost taps with a
// chromatic fringe and a halo ring over the bright parts, the result blurred
// back up the chain and added (or shown alone with "Debug").
//
//   fx->SetState(1);        // OnStartDemo: the four chain targets and the flare target made
//   fx->ExternalUpdate();   // the passes, then the flare added onto "Default"
//
// The chain follows the render size (by width + height), the flare target
// "Downscale" (taken within 0..4, the stored value kept); both are
// re-created only when those change, and a target whose side would be 0 (a
// render size below 16 pixels) is not made and the effect draws nothing. A
// pass reads at most 64 taps whatever "Taps" holds. Afterwards "Default"
// stays bound with the colour mask keeping alpha and the blend function
// (ONE, ONE); the binding and viewport found before come back.
#include "nimbar/effects/post/PostPass.h"
#include "nimbar/effects/framework/FxClass.h"
#include "nimbar/render/target/Framebuffer.h"

#include <glm/vec2.hpp>

#include <array>
#include <tuple>

class shDownscaler : public shPostProgram<shDownscaler> {
public:
    shDownscaler();
    void Begin() override { shShader2D::Begin(); UploadUniforms(); }
    auto Uniforms() { return std::tie(frame, resolution); }

    StoredUniform<int> frame{"sFramebuffer", 0};
    StoredUniform<glm::vec2> resolution{"vResolution", glm::vec2(0.0f)}; // the target's size
};

class shLensflare : public shPostProgram<shLensflare> {
public:
    static constexpr int kMaxTaps = 64; // per pixel: beyond it a frame takes seconds

    shLensflare();
    void Begin() override { shShader2D::Begin(); UploadUniforms(); }
    auto Uniforms() {
        return std::tie(frame, threshold, scale, taps, tapsDistance, haloAspect, haloRadius, haloThickness,
                        chromaDistortion);
    }

    StoredUniform<int> frame{"sFramebuffer", 0};
    StoredUniform<float> threshold{"fTreshold", 0.1f};
    StoredUniform<float> scale{"fScale", 1.0f};
    StoredUniform<int> taps{"iTaps", 6}; // as stored; the pass reads at most kMaxTaps
    StoredUniform<float> tapsDistance{"fTapsDist", 0.18f};
    StoredUniform<float> haloAspect{"fHaloAspect", 0.5625f};
    StoredUniform<float> haloRadius{"fHaloRadius", 0.5f};
    StoredUniform<float> haloThickness{"fHaloThickness", 0.5f};
    StoredUniform<float> chromaDistortion{"fChromaDist", 1.0f};
};

class shUpscalerBlur : public shPostProgram<shUpscalerBlur> {
public:
    shUpscalerBlur();
    void Begin() override { shShader2D::Begin(); UploadUniforms(); }
    auto Uniforms() { return std::tie(frame, resolution); }

    StoredUniform<int> frame{"sFramebuffer", 0};
    StoredUniform<glm::vec2> resolution{"vResolution", glm::vec2(0.0f)}; // read by nothing
};

// The targets' sizes, without GL.
struct LensflareSizes {
    static constexpr int kLevels = 4;

    // "Downscale" as the passes take it: 0..kLevels.
    static int ClampDownscale(int downscale);
    // Chain level 0..3: the render size halved level + 1 times, rounded down.
    static glm::ivec2 Chain(int width, int height, int level);
    // The flare target: the render size halved `downscale` times (clamped), rounded down.
    static glm::ivec2 Flare(int width, int height, int downscale);
};

class fxLensflare : public FxClass<fxLensflare, fxBase> {
public:
    static constexpr const char* kClassName = "fxLensflare";
    static constexpr uint32_t kTargetFlags = 0x801; // colour only, RGBA16F, linear, clamped
    static constexpr int kStartDownscale = 2;       // the flare target's size after a start: a quarter

    using FxClass::FxClass;
    ~fxLensflare() override;

    static void DeclareRecord(FxClassInfo& info);
    static void DeclareOwnAttributes(FxClassInfo& info, const fxLensflare& sample);

    void OnStartDemo() override;
    void OnKillDemo() override;
    void OnUpdate() override;

    shDownscaler downscaler;
    shUpscalerBlur upscaler;
    shLensflare flareProgram;
    std::array<Framebuffer, LensflareSizes::kLevels> chain;
    Framebuffer flare;
    int Downscale = 2;
    int lastDownscale = kStartDownscale; // what the flare target was last sized for (clamped)
    int lastSizeSum = 0;                 // width + height the chain was last sized for
    bool Debug = false;

private:
    void CreateChain(int width, int height);
    void DestroyTargets();
    bool TargetsReady(int levels);
    // Draws `program` into `target` from `source`'s colour, alpha kept.
    template <class Program>
    void DrawPass(Framebuffer& target, Framebuffer& source, Program& program);
    // Adds (or with Debug shows) the source's colour onto "Default".
    void Composite(Framebuffer& source);
};
