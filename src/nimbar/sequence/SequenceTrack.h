#pragma once
// One row of a timeline: items in drawing order, each placing one effect on
// a span of ticks. The "Type" of a track object picks the kind:
//
//   std::unique_ptr<SequenceTrack> track = SequenceTrack::Create(type);  // 0 effects, 1 frame times, 2 frequencies
//   track->Load(trackJson, sequence);    // name, colour, items, "Enabled" for every item
//   track->Save(out);                    // the same object back
//   track->InsertEffect(std::move(fx), sequence);  // a new item from tick 0 (Sequence::AddEffect)
//
// Destroying a track brings every item's effect to state 0 and deletes it.
#include "nimbar/sequence/SequenceItem.h"

#include <json/value.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Sequence;
class TimelineCanvas;
class fxBase;

enum SequenceTrackType : int32_t {
    SequenceTrackType_Effects = 0,
    SequenceTrackType_FrameTime = 1, // SequenceTrackFps
    SequenceTrackType_Frequency = 2, // SequenceTrackFreq
};

class SequenceTrack {
public:
    // 1 a frame-time track, 2 a frequency track, any other value an effect track.
    static std::unique_ptr<SequenceTrack> Create(int32_t type);
    // The span of a new item: ten seconds of ticks, rounded (halves away from
    // zero); INT32_MIN when that does not fit.
    static int32_t DefaultItemEndTick();

    SequenceTrack();
    virtual ~SequenceTrack();
    SequenceTrack(const SequenceTrack&) = delete;
    SequenceTrack& operator=(const SequenceTrack&) = delete;

    // The track's row of a timeline view over [x0, x1] x [y0, y1] from
    // `firstTick`; nothing for effect and frequency tracks.
    virtual void DrawTimeline(TimelineCanvas& canvas, float x0, float y0, float x1, float y1, int32_t firstTick,
                              float ticksPerPixel);
    // "Name", "Color", the "Items" (those whose effect cannot be made are
    // dropped), then "Enabled" (true when missing) through SetEnabled.
    virtual void Load(const Json::Value& json, Sequence& owner);
    virtual void Save(Json::Value& json) const;
    virtual float GetMaxValue() const;
    // True without items or when any item is enabled.
    virtual bool IsEnabled() const;
    // Every item's Enabled flag.
    virtual void SetEnabled(bool enabled);

    // A new enabled item from tick 0 holding `effect`, before the first item
    // that starts after tick 0. Only effect tracks whose items leave tick 0
    // free take it; otherwise -1, and `effect` stays with the caller.
    int InsertEffect(std::unique_ptr<fxBase>&& effect, Sequence& owner);

    std::vector<SequenceItem> items; // drawing order
    std::optional<std::string> name;
    int32_t color = 0; // the timeline view's colour, ARGB
    int32_t type = SequenceTrackType_Effects;
};
