#pragma once
// The timeline: tracks of items, each item placing one effect on a span of
// ticks. The application plays one root sequence; Update advances its clock.
//
// Minimal form: loading reads the file (for the loader bar) and builds no
// tracks; the end tick stays 0 unless the caller sets one.
#include <functional>
#include <string>

class SequenceTrack;
class SequenceItem;

// Ticks per second of every timeline: 60 until a root load sets
// FramerateBPM x FramerateSubdiv / 60.
extern float ticksPerSecond;

class Sequence {
public:
    explicit Sequence(int rootFlag);
    ~Sequence();
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;

    bool LoadSequence(const std::string& path, bool initEffects, bool setGlobalRate);
    void Update(float dt);
    void Clear();
    void ForEachItem(const std::function<void(SequenceTrack&, SequenceItem&)>& visit);
    void SetPlayRange(int startTick, int endTick);

    int rootFlag;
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
