#pragma once
// What an effect knows of the timeline that places it. The timeline
// (sequence/) sits above the effects, so it implements these and the effects
// never include it:
//
//   class SequenceItem : public ItemSpan { ... };       // effect->item
//   class Sequence : public EffectTimeline { ... };     // effect->sequence
//
// ticksPerSecond is the one rate every conversion between timeline ticks and
// seconds uses, in every timeline, effect and driver.
#include "nimbar/render/texture/TextureSources.h"

#include <cstdint>
#include <functional>
#include <string>

class fxBase;

// Timeline ticks per second: 60 until the root timeline's load sets
// FramerateBPM x FramerateSubdiv / 60.
extern float ticksPerSecond;

// The sequence file the application plays, set before it is loaded; the
// reference effects take it as their "Sequence File" when they are created.
// Defined with the engine's globals (application/EngineGlobals.cpp).
extern std::string mainSequenceFile;

// An item's place on its timeline, in ticks; FrameEnd is inclusive.
struct ItemSpan {
    int32_t FrameStart = 0;
    int32_t FrameEnd = 0;
};

// Textures resolve effect names against the timeline (TextureSources.h).
class EffectTimeline : public TextureTimeline {
public:
    ~EffectTimeline() override = default;

    // Current time of the timeline, seconds.
    virtual float GetTime() const = 0;
    // The effect that plays this timeline nested in another; null for the root.
    virtual fxBase* GetOwner() const = 0;
    // The first effect, in track and item order, whose Name equals `name` and
    // whose class chain holds `className` (any class when null); with
    // searchParents the timelines around this one are searched next.
    virtual fxBase* FindEffect(const char* name, const char* className, bool searchParents) const = 0;
    // Every item's effect of this timeline, in track and item order; effects
    // of nested timelines are not visited. A timeline without items visits none.
    virtual void ForEachEffect(const std::function<void(fxBase& effect)>& visit) const { (void)visit; }
    // False while the timeline is read without initialising its effects (an
    // editor's look at a file): effects then leave files and GPU work alone.
    virtual bool InitialisesEffects() const { return true; }

    // Playback, for an effect's own editing controls (the camera's gamepad).
    // A timeline that does not play answers: stopped, no end, nothing selected.
    virtual bool IsPlaying() const { return false; }
    // Stopping turns the playing flag off and drops every item's effect to
    // state 1, as passing the end does; starting turns it on and loads every
    // effect (state 2), so the next update starts those in span. The time stays.
    virtual void SetPlaying(bool play) { (void)play; }
    // Moves the clock; the next update brings the effects there.
    virtual void SetTime(float seconds) { (void)seconds; }
    virtual int32_t GetEndTick() const { return 0; }
    // Whether an editor selected the item that holds `effect`.
    virtual bool IsItemSelected(const fxBase& effect) const {
        (void)effect;
        return false;
    }

    // TextureTimeline: the first effect of that Name (FindEffect, any class,
    // this timeline only) with the address of its outputBuffer; the owner's timeline.
    bool FindEffectOutput(std::string_view name, RenderBuffer* const*& output, Dependency*& effect) const override;
    const TextureTimeline* GetEnclosingTimeline() const override;
};
