#pragma once
// Light shafts over the current render buffer: every pixel adds decaying
// samples taken on its way towards a light centre, counting only samples
// whose colour lies inside a mask range, so bright parts of the picture
// stream outwards from the centre; a spotlight then falls off with the
// squared distance from it.
//
//   fx->SetState(1);        // OnStartDemo: "FxCenter" looked up in the timeline (and those around it)
//   fx->ExternalUpdate();   // OnUpdate: the centre followed, the pass drawn, alpha untouched
//
// "CenterUV" is in the viewport's device units (-1..1, 0 the middle). With a
// centre effect that has a transform, its position projected through the
// current buffer's camera replaces it every frame (behind the camera the
// centre mirrors through the middle); a projection with no finite centre
// (the effect in the camera's plane) keeps the previous one. Rays reach
// "Density" of the way to the centre in "Iterations" samples, which the pass
// takes within 1..32 whatever value a file or a driver stores. "MaskDebug"
// shows the mask in red and the centre as a green dot.
#include "nimbar/core/DependencyLink.h"
#include "nimbar/effects/post/PostPass.h"
#include "nimbar/effects/framework/FxClass.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <string>
#include <tuple>

class shPostGodRay : public shPostProgram<shPostGodRay> {
public:
    static constexpr int kMinIterations = 1;
    static constexpr int kMaxIterations = 32; // samples per pixel: beyond it a frame takes seconds

    shPostGodRay();

    // The shared steps, every uniform, the frame clock as TIMESYSTEM, then the
    // pass's state (no blending, no depth test, alpha not written).
    void Begin() override;

    // "Iterations" as the pass takes it.
    int GetUploadedIterations() const;

    auto Uniforms() {
        return std::tie(frame, weight, lighting, density, decay, exposure, centerUV, maskMin, maskMax, maskDebug,
                        timeSystem);
    }

    StoredUniform<int> frame{"TEX0", 0}; // the copy's unit
    StoredUniform<int> iterations{"ITERATIONS", 16}; // as stored; uploaded within 1..32
    StoredUniform<float> weight{"WEIGHT", 1.0f};
    StoredUniform<float> lighting{"LIGHTING", 0.75f};
    StoredUniform<float> density{"DENSITY", 0.3f};
    StoredUniform<float> decay{"DECAY", 0.95f};
    StoredUniform<float> exposure{"EXPOSURE", 0.7f};
    StoredUniform<glm::vec2> centerUV{"CENTERUV", glm::vec2(0.0f)};
    StoredUniform<glm::vec4> maskMin{"MASKCOLMIN", glm::vec4(0.0f)};
    StoredUniform<glm::vec4> maskMax{"MASKCOLMAX", glm::vec4(1.0f)};
    StoredUniform<bool> maskDebug{"MASKDEBUG", false};
    StoredUniform<float> timeSystem{"TIMESYSTEM", 0.0f}; // uploaded, read by nothing

protected:
    void OnCompiled() override;
};

// The centre in device units of a world position seen through `mvp`; false
// (centre unchanged) when the clip w is within 1e-6 of 0 or the result is not
// finite.
bool ProjectRayCenter(const glm::mat4& mvp, const glm::vec4& position, glm::vec2& center);

class fxPostGodRay : public FxClass<fxPostGodRay, fxBase> {
public:
    static constexpr const char* kClassName = "fxPostGodRay";
    using FxClass::FxClass;

    static void DeclareRecord(FxClassInfo& info);
    static void DeclareOwnAttributes(FxClassInfo& info, const fxPostGodRay& sample);

    void OnStartDemo() override;
    void OnUpdate() override;

    shPostGodRay program;
    std::string FxCenter;                  // the name of the centre effect
    DependencyLink<fxBase> centerEffect;   // found at the last start; null when gone
};
