#pragma once
// One item of a timeline track: it places one effect on a span of ticks.
//
// Minimal form: the span (FrameStart, FrameEnd inclusive) that the effect's
// clock and fades read through its item pointer; ownership of the effect and
// the Enabled flag come with the tracks.
#include "nimbar/effects/framework/EffectTimeline.h"

class SequenceItem : public ItemSpan {};
