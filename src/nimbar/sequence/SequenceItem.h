#pragma once
// One item of a timeline track: it owns one effect and places it on a span of
// ticks (FrameStart .. FrameEnd, both inclusive).
//
//   SequenceItem item;                       // no effect, Enabled on
//   if (item.Load(itemJson, sequence)) track.items.push_back(std::move(item));
//   if (item.Covers(t)) ...                  // seconds on the timeline
//   item.Save(out);                          // {"FrameStart", "FrameEnd", "FX"}
//
// The effect's `item` pointer always points at the item that owns it: moving
// an item (a growing item vector) re-points it. Destroying an item brings its
// effect to state 0 before deleting it.
#include "nimbar/effects/framework/EffectTimeline.h"

#include <json/value.h>

#include <cstdint>
#include <memory>

class Sequence;
class fxBase;

class SequenceItem : public ItemSpan {
public:
    SequenceItem();
    SequenceItem(SequenceItem&& source) noexcept;
    SequenceItem& operator=(SequenceItem&& source) noexcept;
    SequenceItem(const SequenceItem&) = delete;
    SequenceItem& operator=(const SequenceItem&) = delete;
    ~SequenceItem();

    // Span from "FrameStart" (0) and "FrameEnd" (600), effect from "FX" through
    // the effect registry with `owner` as the timeline it loads into. False,
    // and the item keeps the effect it had, when "FX" is not an object or
    // names no known class.
    bool Load(const Json::Value& json, Sequence& owner);
    // Nothing without an effect; Enabled is the track's to write.
    void Save(Json::Value& json) const;
    // Takes the source's span, effect and flag; the source is left as
    // {-1, -1, no effect, disabled}. An effect the target held is brought to
    // state 0 and deleted.
    void MoveFrom(SequenceItem& source);
    // Brings the effect to state 0 and deletes it.
    void Reset();

    // FrameStart / ticksPerSecond <= t < (FrameEnd + 1) / ticksPerSecond.
    bool Covers(float t) const;
    // Tick from FrameStart for timeline time t: rounded, within 0 .. FrameEnd - FrameStart.
    int32_t SeekTickAt(float t) const;

    std::unique_ptr<fxBase> effect;
    bool Enabled = true; // off: the effect changes state with its span but is never updated
};
