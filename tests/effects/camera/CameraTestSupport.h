#pragma once
// Cameras in small timelines, played by hand without GL:
//   "fxMarker"  an effect placed by its "Transform" (its transform), for the camera's links
//
//   CameraScope (CameraFixture): "Default"'s camera block, the frame clock,
//   the gamepad source and the tick rate put back afterwards.
//   CameraTimeline scene(Item("fxCamera", R"("Name": "Cam")") + "," + Item("fxMarker", R"("Name": "M")"));
//   scene.Camera().OnUpdate();     // the camera's update alone (no viewport, no GL)
//   scene.Marker("M").place.position = ...;
//
// Timelines are parsed in run mode 3 (the production's: no key conversion)
// unless told otherwise, and every effect is brought to state 3.
#include "nimbar/core/rvTransform3D.h"
#include "nimbar/effects/framework/FxClass.h"
#include "nimbar/effects/framework/FxRegistry.h"
#include "nimbar/effects/camera/fxCamera.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/sequence/Sequence.h"
#include "platform/Gamepad.h"
#include "sequence/SequenceTestEffects.h"
#include "sequence/TimelineText.h"
#include "support/ScopedRunMode.h"
#include "support/NearChecks.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

namespace camera_test {

using timeline_text::Item;
using timeline_text::Timeline;

class fxMarker : public FxClass<fxMarker, fxBase> {
public:
    static constexpr const char* kClassName = "fxMarker";
    explicit fxMarker(FxClassInfo* info) : FxClass(info) {
        transform = &place;
        Enabled = false; // played by hand: the per-frame update only moves the clock
    }
    static void DeclareOwnAttributes(FxClassInfo& info, const fxMarker& sample) {
        info.AddAttribute(FxAttributeType::Transform3D, "Transform", sample, &fxMarker::place);
    }
    rvTransform3D place;
};

inline void RegisterMarker() {
    FxRegistry& registry = FxRegistry::GetInstance();
    if (!registry.FindClass(fxMarker::kClassName)) registry.Add(fxMarker::DeclareAttributes());
}

class CameraTimeline {
public:
    explicit CameraTimeline(const std::string& items, int runMode = 3) {
        RegisterMarker();
        const ScopedRunMode mode(runMode);
        sequence = sequence_test::ParseSequence(Timeline(items));
        sequence->SetAllEffectStates(3);
    }
    fxCamera& Camera(const char* name = "Cam") const { return dynamic_cast<fxCamera&>(Find(name)); }
    fxMarker& Marker(const char* name) const { return dynamic_cast<fxMarker&>(Find(name)); }
    fxBase& Find(const char* name) const {
        fxBase* effect = sequence->FindEffectByName(name);
        if (!effect) throw std::runtime_error(std::string("no effect named ") + name);
        return *effect;
    }

    std::unique_ptr<Sequence> sequence;
};

// Puts back what playing a camera changes process-wide: "Default"'s camera
// block, the frame clock, the gamepad source and the tick rate.
struct CameraScope {
    CameraScope() = default;
    CameraScope(const CameraScope&) = delete;
    CameraScope& operator=(const CameraScope&) = delete;
    ~CameraScope() {
        RenderBuffer::Default.camera = RenderCamera{};
        RenderBuffer::Clock = {};
        platform::SetGamepadSource({});
    }
    ScopedTickRate rate{60.0f};
};

class CameraFixture : public testing::Test {
protected:
    CameraScope scope;
};

// The view of an eye at `eye` with these axes looking along -Z (+Z with flip).
inline glm::mat4 ViewFrom(const glm::vec3& eye, const CameraAxes& axes, bool flip = false) {
    return glm::lookAt(eye, flip ? eye + axes.z : eye - axes.z, axes.y);
}

inline bool IsFinite(const glm::mat4& m) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!std::isfinite(m[c][r])) return false;
    return true;
}
} // namespace camera_test
