#pragma once
// A frame-time track: besides its items it keeps one measured frame duration
// per tick (seconds; 0 = no sample), drawn as a bar graph in a timeline view,
// and an enabled flag of its own that leaves its items alone.
//
//   auto track = SequenceTrack::Create(SequenceTrackType_FrameTime);
//   track->Load(trackJson, sequence);     // the "Fps" samples are kept aside...
//   fps.ApplySamples(limit);              // ...until the timeline knows its end (Sequence::Parse)
//   track->Save(out);                     // + "Fps": [{"f": tick, "dt": seconds}, ...]
//
// Every frame-time track is listed in GetAll() while it exists; a destroyed
// track's place goes to the last one listed, so the list's order is that of
// creation only until a track is destroyed.
#include "nimbar/sequence/SequenceTrack.h"

#include <cstdint>
#include <vector>

class SequenceTrackFps : public SequenceTrack {
public:
    // Samples a whole timeline keeps at most, over all its frame-time tracks:
    // 19 hours at 60 ticks per second, 16 MB, whatever end tick a file claims
    // and however many tracks claim it.
    static constexpr int32_t kMaxSamples = 1 << 22;

    static const std::vector<SequenceTrackFps*>& GetAll();

    SequenceTrackFps();
    ~SequenceTrackFps() override;

    // Bars of the largest sample of each pixel's ticks: full height at 30
    // frames per second or less, none at 90 or more; red to green from 30 to 60.
    void DrawTimeline(TimelineCanvas& canvas, float x0, float y0, float x1, float y1, int32_t firstTick,
                      float ticksPerPixel) override;
    // The base track, then the "Fps" samples with a positive duration and a
    // tick of 0 or more, kept for ApplySamples.
    void Load(const Json::Value& json, Sequence& owner) override;
    void Save(Json::Value& json) const override;
    float GetMaxValue() const override;
    bool IsEnabled() const override;
    void SetEnabled(bool enabled) override;

    // The first tick a timeline ending at endTick keeps no sample for.
    static int32_t GetSampleLimit(int32_t endTick);
    // Makes the samples read by Load the track's samples, sized to the largest
    // tick below `limit` plus one; a tick holding two samples keeps the longer
    // duration. Returns how many samples lay at or beyond the limit (or had a
    // tick that is not an int) and were ignored.
    int ApplySamples(int32_t limit);

    std::vector<float> samples; // seconds per tick
    bool enabled = true;

private:
    struct ReadSample {
        int32_t tick;
        float duration;
    };
    std::vector<ReadSample> readSamples; // from Load until ApplySamples
    int unreadableTicks = 0;             // "f" values that are not an int
    size_t listIndex = 0;                // this track's place in GetAll()
};
