#pragma once
// A ring that bends the picture of the current render buffer: it leaves
// "Position" at "  BumpStart" (seconds of the effect's clock), runs outwards
// at "  BumpSpeed" / "  BumpPeriod" units per second (the viewport spans -1..1
// on each axis), swings between the two ">.BumpHeights" with the sine of its
// phase and dies away with "  BumpAttenuation". What lies under it is
// magnified or shrunk by the distortion factor, and its colour scaled by
// the factor as much as "  BumpColor" says. "  BumpRangeRadius" (0: no
// limit) keeps it within a disc whose edge "  BumpRangeRamp" softens;
// "  BumpDebug" paints that disc red where the ring has passed.
//
//   fx->SetState(1);        // OnStartDemo: the program built (again at every start)
//   fx->ExternalUpdate();   // OnUpdate: the buffer's colour copied, the pass drawn over the whole viewport
//
// Before the ring reaches a pixel the pixel keeps its colour. A factor that
// is exactly 0 (heights swinging to -1 under a weak attenuation) becomes a
// tiny positive one, so no division by zero samples far outside the
// picture; a factor crossing 0 mirrors the picture under the ring, as the
// formula says. The ranges are the editor's: stored and driven values are
// used as they are (the default speed, 20, lies beyond its 10).
// All four channels are written. DrawRect limits the pass to a rectangle
// (PostRegion).
#include "nimbar/effects/post/PostPass.h"
#include "nimbar/effects/framework/FxClass.h"

#include <glm/vec2.hpp>

#include <tuple>

class shPostDistortion : public shPostRegionProgram<shPostDistortion> {
public:
    shPostDistortion();

    // The shared steps, the region back to the whole viewport, every uniform.
    void Begin() override;

    auto Uniforms() {
        return std::tie(frame, region.uv, position, bumpHeights, bumpRangeRadius, bumpRangeRamp, bumpPeriod,
                        bumpSpeed, bumpAttenuation, bumpStart, bumpColor, bumpDebug);
    }

    StoredUniform<int> frame{"iChannel0", 0}; // the copy's unit
    StoredUniform<glm::vec2> position{"POSITION", glm::vec2(0.0f)};
    StoredUniform<glm::vec2> bumpHeights{"BUMP_HEIGHTS", glm::vec2(0.0f, 0.4f)};
    StoredUniform<float> bumpRangeRadius{"BUMP_RANGE_RADIUS", 0.0f};
    StoredUniform<float> bumpRangeRamp{"BUMP_RANGE_RAMP", 1.0f};
    StoredUniform<float> bumpPeriod{"BUMP_PERIOD", 3.0f};
    StoredUniform<float> bumpSpeed{"BUMP_SPEED", 20.0f};
    StoredUniform<float> bumpAttenuation{"BUMP_ATTENUATION", 8.0f};
    StoredUniform<float> bumpStart{"BUMP_START", 0.0f}; // seconds of the effect's clock
    StoredUniform<float> bumpColor{"BUMP_COLOR", 1.0f};
    StoredUniform<bool> bumpDebug{"BUMP_DEBUG", false};
};

class fxPostDistortion : public FxClass<fxPostDistortion, fxBase> {
public:
    static constexpr const char* kClassName = "fxPostDistortion";
    using FxClass::FxClass;

    static void DeclareRecord(FxClassInfo& info);
    static void DeclareOwnAttributes(FxClassInfo& info, const fxPostDistortion& sample);

    void OnStartDemo() override;
    void OnUpdate() override;

    shPostDistortion program;
};
