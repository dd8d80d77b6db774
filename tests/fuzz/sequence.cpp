// The sequence file: parse, save every track and read the saved form back,
// then play frames (effects that draw nothing) to past the end and clear.
#include "FuzzEffect.h"
#include "FuzzSupport.h"
#include "nimbar/sequence/Sequence.h"
#include "nimbar/sequence/SequenceTrack.h"
#include "nimbar/effects/framework/EffectTimeline.h"
#include "nimbar/core/JsonRead.h"

namespace {

void Play(Sequence& sequence) {
    sequence.SetAllEffectStates(2);
    sequence.time = sequence.previousTime = 0.0f;
    sequence.playing = true;
    // Steps of a frame, then ones that jump far, as a stalled frame would.
    for (const float step : {0.0f, 1.0f / 60.0f, 0.5f, 10.0f, 1000.0f, 1.0e7f}) sequence.Update(step);
    sequence.SetPlayRange(0, -1);
    sequence.Update(1.0f / 60.0f);
}

} // namespace

void fuzz::Setup() {
    fuzz::RegisterFuzzEffect();
}

void fuzz::Run(const uint8_t* data, size_t size) {
    ticksPerSecond = 60.0f;
    Json::Value document;
    JsonRead::ParseKeepingPartial(fuzz::Text(data, size), document);
    Sequence sequence(0);
    sequence.Parse(document, true, true);

    Json::Value saved(Json::objectValue);
    Json::Value& tracks = saved["Tracks"] = Json::Value(Json::arrayValue);
    for (const auto& track : sequence.tracks) track->Save(tracks.append(Json::Value()));
    Sequence reloaded(0);
    reloaded.Parse(saved, true, false);

    Play(sequence);
    sequence.Clear();
}
