#pragma once
// A field of soft floating specks (dust, bubbles) over the whole current
// render buffer in one full-screen pass of shAmbientParticles; no particle
// exists on the CPU. The field follows the camera that earlier effects set
// in the same frame: the camera's movement, scaled per axis, and a constant
// drift accumulate into an offset that scrolls the layers.
//
//   fx->SetState(1);        // OnStartDemo: the reference point from the current camera, iTime offset
//   fx->ExternalUpdate();   // OnUpdate: camera offset, the program's values, blending, one quad
//
// Most attributes are the program's own values. "BlendMode": "None"
// replaces the picture, "Alpha" blends by the field's alpha, "Add" adds it,
// "Max" keeps the brighter; any other value adds. "UseStencil" draws only
// where the stencil buffer does not hold 1. The offset is never reset: it
// carries over when the item starts again. The first update measures the
// camera's movement from a point the start set behind the eye, so the field
// jumps once by twice the look-ahead distance. Main thread only (GL).
#include "nimbar/effects/framework/FxClass.h"
#include "nimbar/effects/particles/shAmbientParticles.h"

#include <glm/glm.hpp>

#include <cstdint>

class fxAmbientParticles : public FxClass<fxAmbientParticles, fxBase> {
public:
    static constexpr const char* kClassName = "fxAmbientParticles";
    static constexpr uint32_t kEditorColor = 0xff6a662a;
    static constexpr float kTimeOffset = 1234.0f; // seconds added to iTime

    enum BlendMode : int32_t { BlendMode_None = 0, BlendMode_Alpha, BlendMode_Add, BlendMode_Max };

    using FxClass::FxClass;

    static void DeclareRecord(FxClassInfo& info);
    static void DeclareOwnAttributes(FxClassInfo& info, const fxAmbientParticles& sample);

    void OnStartDemo() override;
    void OnUpdate() override;

    // The look-ahead point as the start measures it: the eye plus w times the
    // camera's backward axis (third column of the camera-to-world matrix).
    void SetReferencePoint(const glm::mat4& cameraToWorld);
    // One update's offset: the look-ahead point's movement since the last
    // (scaled per axis by "CameraMotionScale") minus "GlobalMotion" x dt, in
    // the camera's axes (right, up, forward).
    void UpdateCameraOffset(const glm::mat4& cameraToWorld, float dt);
    // Blend switch, equation and function of "BlendMode", colour writes on.
    void ApplyBlendMode() const;

    int32_t BlendMode = BlendMode_Alpha;
    glm::vec3 GlobalMotion{0.0f};           // units per second
    glm::vec4 CameraMotionScale{1.0f};      // x, y, z scale the camera's movement; w the look-ahead distance
    bool UseStencil = false;
    glm::vec3 referencePoint{0.0f};         // the look-ahead point of the previous update
    glm::vec3 cameraOffset{0.0f};           // S, accumulated over the effect's life
    shAmbientParticles program;             // holds the other attributes' values
};
