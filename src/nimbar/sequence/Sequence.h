#pragma once
// The timeline: tracks of items, each item placing one effect on a span of
// ticks. The tracks' order, and the items' order within a track, is the
// drawing order of the whole picture.
//
//   Sequence sequence(1);                                   // 1: the application's timeline
//   sequence.LoadSequence("seq/_DemoFull_.seq", true, true); // effects to state 1, rate set
//   sequence.StartPlaying();                                // from 0 (the loop start when looping)
//   sequence.ResetMusicVolume();
//   sequence.Update(dt);                                    // each frame: start, stop, update, draw
//   sequence.Clear();                                       // every effect to state 0 and deleted
//
// Update starts an item's effect (state 3) when the clock enters its span,
// steps it to its item-local time and runs its per-frame update while the
// item is enabled, and stops it (state 2) when the clock leaves. Past the end
// (the loop end when looping) every effect drops to state 1; a looping
// timeline then restarts at the loop start with pending seeks.
//
// Nested timelines (root flag 0) are played by the effect that owns them;
// their loads never change ticksPerSecond.
#include "nimbar/effects/framework/EffectTimeline.h"

#include <json/value.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class EffectNameIndex;
class SequenceItem;
class SequenceTrack;

class Sequence : public EffectTimeline {
public:
    // Ticks per second a file may ask for at most; beyond it tick counts in
    // 32 bits would run out within days.
    static constexpr int64_t kMaxTicksPerSecond = 10000;

    explicit Sequence(int rootFlag);
    ~Sequence() override;
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;

    // Reads and builds the timeline from a sequence file. False, with the
    // timeline and its path unchanged, when the file is missing or empty (the
    // root timeline logs it). A file broken part way (cut off, say) plays what
    // was read before the break, with a log line; a document that is not a
    // JSON object gives an empty timeline, with a log line.
    bool LoadSequence(const std::string& path, bool initEffects, bool setGlobalRate);
    // Builds the timeline from a parsed document: rates, tracks (or the legacy
    // "Items"), the end tick; with setGlobalRate ticksPerSecond; with
    // initEffects every effect to state 1, the clock to 0 and the music volume pass.
    void Parse(const Json::Value& document, bool initEffects, bool setGlobalRate);
    // Advances the clock by dt seconds when playing and updates every item.
    void Update(float dt);
    // Every effect to state 0; effects and tracks deleted. Clock, rates, end
    // and loop ticks and path stay.
    void Clear();

    // A new effect track (the last track's colour); the end tick is recomputed.
    SequenceTrack& AddTrack();
    // A new track holding `effect` from tick 0: (track index, item index), or
    // (-1, -1) when it was refused and `effect` stays with the caller.
    std::pair<int, int> AddEffect(std::unique_ptr<fxBase>&& effect);
    // With an item: the end tick grows to its FrameEnd. Without: the largest
    // FrameEnd of all items. A timeline with tracks never ends at 0 (ten
    // seconds instead); a loop end of 0 becomes the end tick.
    void UpdateEndTick(const SequenceItem* item);
    // Every item of every track, in drawing order; item counts are read
    // again before each item.
    void ForEachItem(const std::function<void(SequenceTrack&, SequenceItem&)>& visit);
    // Every item's effect to `target` (0..3), in drawing order.
    void SetAllEffectStates(int target);
    // Plays from the start, the loop start when looping: the clock set there
    // and every effect loaded (state 2), to be started by the next Update.
    void StartPlaying();
    // "Volume" 1 for every music effect whose music opened.
    void ResetMusicVolume();
    // The first effect, in drawing order, with exactly this Name; null when none.
    fxBase* FindEffectByName(std::string_view name) const;
    // Sets the loop range (ticks; a negative end means the end tick) and loops.
    // A start equal to the current loop start resets it to 0. The clock does not move.
    void SetPlayRange(int32_t startTick, int32_t endTick);

    // The larger file a reference effect of this timeline copies from, read
    // into a timeline of its own whose effects stay in state 0; null when it
    // cannot be read. References started in one pass over every item share
    // one reading of each file until the pass ends (a timeline of N
    // references would otherwise read and build its file N times); outside a
    // pass each call reads the file.
    std::shared_ptr<Sequence> ReadReferencedTimeline(const std::string& file);

    float GetTime() const override { return time; }
    fxBase* GetOwner() const override { return owner; }
    fxBase* FindEffect(const char* name, const char* className, bool searchParents) const override;
    void ForEachEffect(const std::function<void(fxBase&)>& visit) const override;
    bool InitialisesEffects() const override { return initEffects; }
    bool IsPlaying() const override { return playing; }
    void SetPlaying(bool play) override;
    void SetTime(float seconds) override { time = seconds; }
    int32_t GetEndTick() const override { return endTick; }
    // Pairs that name no item are skipped.
    bool IsItemSelected(const fxBase& effect) const override;

    int rootFlag;                                        // 1 the application's timeline, 0 nested or temporary
    std::vector<std::unique_ptr<SequenceTrack>> tracks;  // drawing order
    fxBase* owner = nullptr;   // the nested-sequence effect playing this timeline; null for the root
    int32_t FramerateBPM = 120;
    int32_t FramerateSubdiv = 30; // ticks per beat
    int32_t endTick = 0;
    int32_t loopStartTick = 0;
    int32_t loopEndTick = 0;
    float time = 0.0f;         // seconds
    float previousTime = 0.0f; // seconds, before the last update's step
    bool playing = false;
    bool looping = false;
    bool initEffects = true;   // the last parse's; nested timelines take their parent's
    std::string path = "seq";
    // (track index, item index) of the items an editor selected; empty unless one fills it.
    std::vector<std::pair<int, int>> selectedItems;

private:
    class Pass;

    void ReadTracks(const Json::Value& list);
    void ReadLegacyItems(const Json::Value& list);
    // A new effect track (the last track's colour), the end tick left alone.
    SequenceTrack& AppendTrack();
    void ApplyFrameTimeSamples();
    void SetRateFromFile();
    // Starts the item's effect inside its span and stops it outside; true
    // when the effect plays (state 3) inside the span.
    static bool EnterOrLeave(SequenceItem& item, float t);
    static void UpdateItem(SequenceItem& item, float t);
    void PassEnd();
    void RestartAtLoopStart();
    // FindEffect's search of the timelines around this one.
    fxBase* FindInParents(const char* name, const char* className, bool searchParents) const;
    // Drops the name index: the items it points at changed.
    void ForgetNameIndex() const;

    // A pass over every item (a frame, every effect to a state) that looks up
    // many names uses an index built for it; it goes when the pass ends.
    int passDepth = 0;
    mutable int passLookups = 0;
    mutable std::unique_ptr<EffectNameIndex> nameIndex;
    std::map<std::string, std::shared_ptr<Sequence>> passReferencedTimelines; // by the file's cache key
};
