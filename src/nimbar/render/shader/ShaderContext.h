#pragma once
// What shader programs need to know about the effect being updated, without
// the render layer knowing effects. The effect framework points `currentEffect`
// at the running effect's clock values for the time of its update and sets it
// back to null afterwards:
//
//   ShaderEffectClock clock{local, sequence, root, fade};
//   ShaderContext::currentEffect = &clock;  effect->OnUpdate();  ShaderContext::currentEffect = nullptr;
//
// Outside an effect update programs take time 0 (time modes 0 to 2), the
// frame clock's total time (mode 3) and a fade of 1.
struct ShaderEffectClock {
    float localTime = 0.0f;    // seconds since the item started (time mode 0)
    float sequenceTime = 0.0f; // the holding sequence's time, or localTime without one (mode 1)
    float rootTime = 0.0f;     // the root sequence's time (mode 2)
    float fade = 1.0f;         // 0..1
};

struct ShaderContext {
    static inline const ShaderEffectClock* currentEffect = nullptr;
};
