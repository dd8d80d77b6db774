#pragma once
// The timelines' tick rate for one scope; the one before afterwards.
//
//   const ScopedTickRate rate(60.0f);   // 60 ticks a second until the scope ends
#include "nimbar/effects/framework/EffectTimeline.h"

class ScopedTickRate {
public:
    explicit ScopedTickRate(float rate) : saved(ticksPerSecond) { ticksPerSecond = rate; }
    ~ScopedTickRate() { ticksPerSecond = saved; }
    ScopedTickRate(const ScopedTickRate&) = delete;
    ScopedTickRate& operator=(const ScopedTickRate&) = delete;

private:
    float saved;
};
