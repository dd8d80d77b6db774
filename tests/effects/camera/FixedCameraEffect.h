#pragma once
// "fxFixedCamera": a test effect that makes the current render buffer's
// camera matrix (mvp) fixed_camera::matrix at its update. "Default"'s camera
// is set anew at each frame's start, so a timeline that draws through a
// camera of the test's choosing starts with it.
//
//   fixed_camera::Register();
//   fixed_camera::matrix = glm::ortho(-11.0f, 11.0f, -11.0f, 11.0f, -50.0f, 50.0f);
//   auto sequence = PlayedSequence(TimelineOfTracks(Track(Item("fxFixedCamera", "")) + "," + ...));
#include "nimbar/effects/framework/FxClass.h"
#include "nimbar/effects/framework/FxRegistry.h"
#include "nimbar/render/buffer/RenderBuffer.h"

#include <glm/mat4x4.hpp>

namespace fixed_camera {

inline glm::mat4 matrix{1.0f};

class fxFixedCamera : public FxClass<fxFixedCamera, fxBase> {
public:
    static constexpr const char* kClassName = "fxFixedCamera";
    using FxClass::FxClass;
    void OnUpdate() override {
        if (RenderBuffer::Current) RenderBuffer::Current->camera.mvp = matrix;
    }
};

inline void Register() {
    FxRegistry& registry = FxRegistry::GetInstance();
    if (!registry.FindClass(fxFixedCamera::kClassName)) registry.Add(fxFixedCamera::DeclareAttributes());
}

} // namespace fixed_camera
