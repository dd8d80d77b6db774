#pragma once
// The timeline: tracks of items, each item placing one effect on a span of
// ticks. The application plays one root sequence; Update advances its clock.
//
// Minimal form: loading reads the file (for the loader bar) and builds no
// tracks; the end tick stays 0 unless the caller sets one, and FindEffect
// finds nothing.
#include "nimbar/effects/framework/EffectTimeline.h"

#include <functional>
#include <string>

class SequenceTrack;
class SequenceItem;

class Sequence : public EffectTimeline {
public:
    explicit Sequence(int rootFlag);
    ~Sequence() override;
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;

    bool LoadSequence(const std::string& path, bool initEffects, bool setGlobalRate);
    void Update(float dt);
    void Clear();
    void ForEachItem(const std::function<void(SequenceTrack&, SequenceItem&)>& visit);
    void SetPlayRange(int startTick, int endTick);

    float GetTime() const override { return time; }
    fxBase* GetOwner() const override { return owner; }
    fxBase* FindEffect(const char* name, const char* className, bool searchParents) const override;

    int rootFlag;
    fxBase* owner = nullptr;   // the nested-sequence effect playing this timeline; null for the root
    int endTick = 0;
    int loopStartTick = 0;
    int loopEndTick = 0;
    float time = 0.0f;         // seconds
    float previousTime = 0.0f; // seconds
    bool playing = false;
    bool looping = false;
    bool initEffects = true;
    std::string path = "seq";
};
