/*
 * Holds the shared tick rate and resolves textures' effect names through FindEffect; the output
 * handed back points into the found effect, so it must not outlive it.
 */
#include "nimbar/effects/framework/EffectTimeline.h"

#include "nimbar/effects/framework/fxBase.h"

float ticksPerSecond = 60.0f;

bool EffectTimeline::FindEffectOutput(std::string_view name, RenderBuffer* const*& output, Dependency*& effect) const {
    fxBase* found = FindEffect(std::string(name).c_str(), nullptr, false);
    output = found ? &found->outputBuffer : nullptr;
    effect = found;
    return found != nullptr;
}

const TextureTimeline* EffectTimeline::GetEnclosingTimeline() const {
    const fxBase* owner = GetOwner();
    return owner ? owner->sequence : nullptr;
}
