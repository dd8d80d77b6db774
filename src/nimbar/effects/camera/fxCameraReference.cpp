/*
 * Resolves a camera effect by name when the reference starts, innermost timeline first, so that
 * each update only has to apply the remembered link.
 */
#include "nimbar/effects/camera/fxCameraReference.h"

#include "nimbar/effects/camera/fxCamera.h"

void fxCameraReference::OnStartDemo() {
    if (FxCamera.empty()) return;
    // Outwards through the timelines of the nested-sequence effects that hold this one.
    for (const EffectTimeline* timeline = sequence; timeline;) {
        if (fxBase* found = timeline->FindEffect(FxCamera.c_str(), nullptr, false)) {
            if (found->IsKindOf(fxCamera::kClassName))
                if (auto* asCamera = dynamic_cast<fxCamera*>(found)) camera.Set(asCamera);
            return;
        }
        // An ownerless timeline is the outermost: null then ends the loop, leaving any camera from
        // an earlier start linked.
        const fxBase* owner = timeline->GetOwner();
        timeline = owner ? owner->sequence : nullptr;
    }
}

void fxCameraReference::OnUpdate() {
    if (fxCamera* found = camera.Get()) found->ApplyToRenderBuffer();
}
