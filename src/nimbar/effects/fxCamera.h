#pragma once
// The timeline's camera. Stand-in: the class record and what a camera
// reference needs of a camera, ApplyToRenderBuffer with the camera's own
// projection and view, which stay the identity until the camera computes
// them from its pose.
//
//   camera.ApplyToRenderBuffer();   // the current buffer now sees through this camera
#include "nimbar/core/rvTransform.h"
#include "nimbar/effects/framework/FxClass.h"

#include <glm/glm.hpp>

#include <cstdint>

class fxCamera : public FxClass<fxCamera, fxBase> {
public:
    static constexpr const char* kClassName = "fxCamera";
    static constexpr uint32_t kEditorColor = 0xff1e3bfe; // the "Camera" group's
    using FxClass::FxClass;

    static void DeclareRecord(FxClassInfo& info);

    void OnPlay() override;

    // Projection and view into the current render buffer's camera block,
    // model-view and MVP from the buffer's model matrix, cached inverses
    // stale, eye and angles extracted unless the buffer orbits, the field of
    // view from CamFov; the camera's transform becomes the buffer's
    // camera-to-world matrix. Nothing when LocalUpdate is set and the camera
    // plays in a nested timeline.
    void ApplyToRenderBuffer();

    glm::mat4 projection{1.0f};
    glm::mat4 view{1.0f};
    float CamFov = 60.0f;      // vertical field of view, degrees
    uint8_t LocalUpdate = 0;   // only updated outside a nested timeline
    rvTransform cameraTransform; // camera to world; the effect's transform from OnPlay on
};
