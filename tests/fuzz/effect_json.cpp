// Effect and driver JSON: create an effect from it, step it through its
// states with its drivers applied, save it and create it again from the save.
// The corpus names the fuzz effect and the camera: the other classes draw
// with GL, which the program does not have.
#include "FuzzEffect.h"
#include "FuzzSupport.h"
#include "nimbar/effects/framework/fxBase.h"
#include "nimbar/effects/framework/EffectTimeline.h"
#include "nimbar/effects/camera/fxCamera.h"
#include "nimbar/core/JsonRead.h"

namespace {

// The camera computes its matrices without GL, but the per-frame update
// around it sets viewports: its update runs by itself, with its drivers
// applied at each time, and its projection is made for a picture of 64 x 36.
void StepCamera(fxCamera& camera) {
    for (const float time : {0.0f, 0.25f, 1.0e6f, -1.0f}) {
        camera.localTime = time;
        camera.ApplyDrivers();
        camera.OnUpdate();
        camera.UpdateProjection(64, 36);
    }
}

void Step(fxBase& effect) {
    for (const int state : {1, 2, 3}) effect.SetState(state);
    if (auto* camera = dynamic_cast<fxCamera*>(&effect)) {
        StepCamera(*camera);
    } else {
        for (const float step : {0.0f, 1.0f / 60.0f, -1.0f, 1.0e6f}) {
            effect.requestedStep = step;
            effect.ExternalUpdate();
        }
        effect.pendingSeek = 30;
        effect.ExternalUpdate();
    }
    effect.SetState(0);
}

} // namespace

void fuzz::Setup() {
    fuzz::RegisterFuzzEffect();
}

void fuzz::Run(const uint8_t* data, size_t size) {
    ticksPerSecond = 60.0f;
    Json::Value document;
    if (!JsonRead::Parse(fuzz::Text(data, size), document)) return;
    // A document naming no class still reaches the effect's reader.
    if (document.isObject() && !document.isMember("Class")) document["Class"] = fuzz::fxFuzz::kClassName;
    std::unique_ptr<fxBase> effect = FxRegistry::GetInstance().CreateFromJson(document, nullptr);
    if (!effect) return;
    Step(*effect);
    Json::Value saved;
    effect->SaveJson(saved);
    std::unique_ptr<fxBase> again = FxRegistry::GetInstance().CreateFromJson(saved, nullptr);
    FUZZ_CHECK(again != nullptr); // what was saved is an effect of a known class
    Step(*again);
}
