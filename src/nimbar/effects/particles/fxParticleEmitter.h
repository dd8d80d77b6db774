#pragma once
// The timeline's particle emitter: one ParticleSystem whose settings are the
// effect's attributes, run each frame with the effect's own time step and
// drawn on the current render buffer's vector display with the effect's fade.
//
//   fx->SetState(1);        // OnStartDemo: "Source" looked up in the effect's own timeline
//   fx->SetState(3);        // OnPlay, at each start of the item: emptied, then the initial burst
//   fx->ExternalUpdate();   // OnUpdate: a "Restart" key reached fires a burst; step, emit, draw
//
// Bursts are key frames of "Restart": the first update whose local time
// reaches a key after the last burst fires one (its value is not read). A
// start, a seek or a move of the time back before the last burst counts
// from the new time, so the item played again fires the same bursts.
// "KeyEmitter" keys "Pos", "Rot" and "Restart" at the current tick from the
// current camera (the emitter at the eye, pointing the way it looks);
// "DelEmitter" removes those keys again. A "Source" naming an effect of the
// same timeline emits along that effect's vector scene (a text's glyphs), as
// long as that effect lives. Particles live on while the item is stopped and
// go at the next start. Main thread only.
#include "nimbar/core/DependencyLink.h"
#include "nimbar/effects/particles/ParticleSystem.h"
#include "nimbar/effects/framework/FxClass.h"

#include <cstdint>
#include <string>

class fxParticleEmitter : public FxClass<fxParticleEmitter, fxBase> {
public:
    static constexpr const char* kClassName = "fxParticleEmitter";
    static constexpr uint32_t kEditorColor = 0xff6a662a;

    using FxClass::FxClass;

    static void DeclareRecord(FxClassInfo& info);
    static void DeclareOwnAttributes(FxClassInfo& info, const fxParticleEmitter& sample);

    void OnStartDemo() override;
    void OnPlay() override;
    void OnUpdate() override;
    void OnSeek(int tick, float newTime, float oldTime) override;
    void RenameLegacyAttribute(std::string& name) override;

    // The buttons' work, with the current render buffer's camera.
    void KeyEmitter();
    void DelEmitter();
    static void KeyEmitterAction(fxBase* effect);
    static void DelEmitterAction(fxBase* effect);

    // The "Restart" keys between the last burst and now: true when one fired.
    bool FireRestartKeys();
    // The source effect's scene, null without one (or once it is destroyed).
    const SceneNode* GetSourceScene() const;

    ParticleSystem system;
    float lastRestartTime = 0.0f; // local seconds of the last keyed burst, or of the last start or seek
    bool Restart = false;         // keyed; its key frames are the bursts
    FxButtonAction KeyEmitterButton = &fxParticleEmitter::KeyEmitterAction;
    FxButtonAction DelEmitterButton = &fxParticleEmitter::DelEmitterAction;
    DependencyLink<fxBase> source; // the effect "Source" names; not owned

private:
    // Pos, Rot (the way the camera looks, by the run mode's angles) and
    // Restart set from the camera-to-world matrix `cameraToWorld`, logged.
    void PlaceAtCamera(const glm::mat4& cameraToWorld);
};
