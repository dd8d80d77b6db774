#include "nimbar/sequence/Sequence.h"

#include "nimbar/sequence/EffectNameIndex.h"
#include "nimbar/sequence/SequenceItem.h"
#include "nimbar/sequence/SequenceJson.h"
#include "nimbar/sequence/SequenceTrack.h"
#include "nimbar/sequence/SequenceTrackFps.h"
#include "nimbar/effects/framework/fxBase.h"
#include "nimbar/effects/framework/FxAttribute.h"
#include "nimbar/effects/framework/FxClassInfo.h"
#include "nimbar/effects/framework/FxRegistry.h"
#include "nimbar/effects/framework/MusicPlayback.h"
#include "nimbar/core/FileSystem.h"
#include "nimbar/core/JsonRead.h"
#include "nimbar/core/Log.h"

#include <algorithm>

namespace {

// Legacy files hold one effect per element; its span is among its properties.
constexpr int32_t kLegacyDefaultFrameEnd = 600;

std::string WithoutCarriageReturns(const char* bytes, int length) {
    std::string text(bytes, static_cast<size_t>(length));
    std::erase(text, '\r');
    return text;
}

bool HasElements(const Json::Value* list) { return list && !list->empty(); }

// Look-ups of a pass that walk the items before the pass builds its name
// index: a frame of a usual timeline looks up a few names, if any, and
// indexing every effect each frame would cost more than it saves.
constexpr int kWalksPerPass = 8;

// A music effect's "Volume", when its music opened.
void SetOpenMusicVolume(fxBase& effect, float volume) {
    if (!effect.IsKindOf("fxMusic")) return;
    const auto* music = dynamic_cast<const MusicPlayback*>(&effect);
    if (!music || !music->IsMusicOpen()) return;
    const FxAttribute* node = effect.classInfo->FindAttribute("Volume");
    if (node && node->type == FxAttributeType::Float) node->ValueIn<float>(&effect) = volume;
}

} // namespace

// Marks a pass over every item; nested passes (the end of the timeline
// passed inside a frame) share the outermost one's index.
class Sequence::Pass {
public:
    explicit Pass(Sequence& sequence_) : sequence(sequence_) { ++sequence.passDepth; }
    ~Pass() {
        if (--sequence.passDepth > 0) return;
        sequence.ForgetNameIndex();
        sequence.passReferencedTimelines.clear();
    }
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

private:
    Sequence& sequence;
};

Sequence::Sequence(int rootFlag_) : rootFlag(rootFlag_) {}

Sequence::~Sequence() { Clear(); }

// ---------------------------------------------------------------------------
// Loading

bool Sequence::LoadSequence(const std::string& path_, bool initEffects_, bool setGlobalRate) {
    int length = 0;
    const char* bytes = FileSystem::Get().ReadFile(path_, length);
    if (!bytes || length <= 0) {
        // Nested and reference timelines may name files that are not there;
        // the application's own timeline must not go missing unnoticed.
        if (rootFlag) Log::Get().Print("[Sequence] Couldn't read the sequence file \"%s\"\n", path_.c_str());
        return false;
    }
    Json::Value document;
    std::string error;
    // A file cut off or damaged part way still plays the tracks read before the break.
    if (!JsonRead::ParseKeepingPartial(WithoutCarriageReturns(bytes, length), document, &error))
        Log::Get().Print("[Sequence] \"%s\" is not valid JSON, reading what came before the error: %s\n",
                         path_.c_str(), error.c_str());
    path = path_;
    Parse(document, initEffects_, setGlobalRate);
    return true;
}

void Sequence::Parse(const Json::Value& document, bool initEffects_, bool setGlobalRate) {
    Clear();
    initEffects = initEffects_;
    if (!document.isObject())
        Log::Get().Print("[Sequence] \"%s\" does not hold a JSON object, the timeline is empty\n", path.c_str());
    FramerateBPM = 120;
    FramerateSubdiv = 30;
    SequenceJson::ReadNumber(document, "FramerateBPM", FramerateBPM);
    SequenceJson::ReadNumber(document, "FramerateSubdiv", FramerateSubdiv);
    const Json::Value* trackList = JsonRead::Array(document, "Tracks");
    const Json::Value* legacyList = JsonRead::Array(document, "Items");
    if (HasElements(trackList))
        ReadTracks(*trackList);
    else if (HasElements(legacyList))
        ReadLegacyItems(*legacyList);
    ForgetNameIndex();
    UpdateEndTick(nullptr);
    ApplyFrameTimeSamples();
    if (setGlobalRate) SetRateFromFile();
    if (!initEffects) return;
    SetAllEffectStates(1);
    time = previousTime = 0.0f;
    ResetMusicVolume();
}

void Sequence::ReadTracks(const Json::Value& list) {
    static const Json::Value noMembers(Json::objectValue);
    for (const Json::Value& element : list) {
        // A track that is not an object reads like an empty one, as null does.
        const Json::Value& json = element.isObject() ? element : noMembers;
        int32_t type = SequenceTrackType_Effects;
        JsonRead::Read(json, "Type", type);
        std::unique_ptr<SequenceTrack> track = SequenceTrack::Create(type);
        track->Load(json, *this);
        tracks.push_back(std::move(track));
    }
}

// One track per effect. The end tick is worked out once, by Parse, after the
// last item: not for each item over all the items before it.
void Sequence::ReadLegacyItems(const Json::Value& list) {
    static const Json::Value noMembers;
    for (const Json::Value& element : list) {
        std::unique_ptr<fxBase> effect = FxRegistry::GetInstance().CreateFromJson(element, this);
        if (!effect) continue;
        SequenceTrack& track = AppendTrack();
        if (track.InsertEffect(std::move(effect), *this) < 0) continue; // a new track takes any effect
        SequenceItem& item = track.items.front();
        const Json::Value* found = JsonRead::Member(element, "Properties");
        const Json::Value& properties = found ? *found : noMembers;
        item.FrameStart = 0;
        item.FrameEnd = kLegacyDefaultFrameEnd;
        SequenceJson::ReadNumber(properties, "FrameStart", item.FrameStart);
        SequenceJson::ReadNumber(properties, "FrameEnd", item.FrameEnd);
    }
}

// Frame-time samples are read before the file's end tick is known; they are
// sized from it once it is. The tracks share one budget, in drawing order:
// a small file of many tracks must not reserve the most each may keep.
void Sequence::ApplyFrameTimeSamples() {
    int32_t budget = SequenceTrackFps::kMaxSamples;
    for (const auto& track : tracks) {
        auto* frameTimes = dynamic_cast<SequenceTrackFps*>(track.get());
        if (!frameTimes) continue;
        const int32_t limit = std::min(SequenceTrackFps::GetSampleLimit(endTick), budget);
        const int ignored = frameTimes->ApplySamples(limit);
        budget -= static_cast<int32_t>(frameTimes->samples.size());
        if (ignored > 0)
            Log::Get().Print("[Sequence] \"%s\": %d frame-time samples at tick %d or later ignored\n", path.c_str(),
                             ignored, limit);
    }
}

void Sequence::SetRateFromFile() {
    const int64_t product = static_cast<int64_t>(FramerateBPM) * FramerateSubdiv;
    if (product <= 0 || product > kMaxTicksPerSecond * 60) {
        Log::Get().Print("[Sequence] \"%s\": FramerateBPM %d x FramerateSubdiv %d gives no usable rate, "
                         "keeping %g ticks per second\n",
                         path.c_str(), FramerateBPM, FramerateSubdiv, static_cast<double>(ticksPerSecond));
        return;
    }
    ticksPerSecond = static_cast<float>(product) / 60.0f;
}

// ---------------------------------------------------------------------------
// Playing

void Sequence::Update(float dt) {
    const Pass pass(*this);
    previousTime = time;
    if (playing) time += dt;
    const float t = time;
    ForEachItem([t](SequenceTrack&, SequenceItem& item) { UpdateItem(item, t); });
    const int32_t lastTick = looping ? loopEndTick : endTick;
    if (playing && time > static_cast<float>(lastTick) / ticksPerSecond) PassEnd();
}

bool Sequence::EnterOrLeave(SequenceItem& item, float t) {
    fxBase& effect = *item.effect;
    if (!item.Covers(t)) {
        if (effect.state == 3) effect.SetState(2);
        return false;
    }
    if (effect.state != 3) effect.SetState(3);
    return effect.state == 3;
}

void Sequence::UpdateItem(SequenceItem& item, float t) {
    if (!EnterOrLeave(item, t)) return;
    fxBase& effect = *item.effect;
    effect.requestedStep = (t - static_cast<float>(item.FrameStart) / ticksPerSecond) - effect.localTime;
    if (item.Enabled) effect.ExternalUpdate();
}

void Sequence::PassEnd() {
    const int32_t lastTick = looping ? loopEndTick : endTick;
    playing = false;
    SetAllEffectStates(1);
    time = static_cast<float>(lastTick) / ticksPerSecond;
    if (looping) RestartAtLoopStart();
}

void Sequence::SetPlaying(bool play) {
    playing = play;
    SetAllEffectStates(play ? 2 : 1);
}

void Sequence::StartPlaying() {
    time = previousTime = looping ? static_cast<float>(loopStartTick) / ticksPerSecond : 0.0f;
    playing = true;
    SetAllEffectStates(2);
}

// The effects covering the loop start play again from the next update, which
// performs their seeks.
void Sequence::RestartAtLoopStart() {
    playing = true;
    time = previousTime = static_cast<float>(loopStartTick) / ticksPerSecond;
    SetAllEffectStates(2);
    const float t = time;
    ForEachItem([t](SequenceTrack&, SequenceItem& item) {
        if (EnterOrLeave(item, t)) item.effect->pendingSeek = item.SeekTickAt(t);
    });
}

void Sequence::SetPlayRange(int32_t startTick, int32_t endTick_) {
    if (startTick == loopStartTick)
        loopStartTick = 0;
    else if (startTick < loopEndTick)
        loopStartTick = startTick;
    if (endTick_ < 0) endTick_ = endTick;
    if (endTick_ == loopEndTick)
        loopEndTick = endTick;
    else if (endTick_ > loopStartTick)
        loopEndTick = endTick_;
    looping = true;
}

// ---------------------------------------------------------------------------
// Tracks and items

void Sequence::Clear() {
    // Every effect stops in drawing order while the whole timeline stands (a
    // stopping effect may look up any other); then everything goes at once.
    // Erasing track by track from the front would cost the square of the tracks.
    SetAllEffectStates(0);
    ForgetNameIndex();
    tracks.clear();
}

SequenceTrack& Sequence::AppendTrack() {
    std::unique_ptr<SequenceTrack> track = SequenceTrack::Create(SequenceTrackType_Effects);
    if (!tracks.empty()) track->color = tracks.back()->color;
    ForgetNameIndex();
    tracks.push_back(std::move(track));
    return *tracks.back();
}

SequenceTrack& Sequence::AddTrack() {
    SequenceTrack& track = AppendTrack();
    UpdateEndTick(nullptr);
    return track;
}

std::pair<int, int> Sequence::AddEffect(std::unique_ptr<fxBase>&& effect) {
    SequenceTrack& track = AddTrack();
    const int itemIndex = track.InsertEffect(std::move(effect), *this);
    if (itemIndex < 0) return {-1, -1};
    ForgetNameIndex();
    UpdateEndTick(&track.items[static_cast<size_t>(itemIndex)]);
    return {static_cast<int>(tracks.size()) - 1, itemIndex};
}

void Sequence::UpdateEndTick(const SequenceItem* item) {
    if (item) {
        endTick = std::max(endTick, item->FrameEnd);
    } else {
        endTick = 0;
        bool any = false;
        ForEachItem([this, &any](SequenceTrack&, SequenceItem& each) {
            endTick = any ? std::max(endTick, each.FrameEnd) : each.FrameEnd;
            any = true;
        });
    }
    if (!tracks.empty() && endTick == 0) endTick = SequenceTrack::DefaultItemEndTick();
    if (loopEndTick == 0) loopEndTick = endTick;
}

void Sequence::ForEachItem(const std::function<void(SequenceTrack&, SequenceItem&)>& visit) {
    for (size_t t = 0; t < tracks.size(); ++t) {
        SequenceTrack& track = *tracks[t];
        for (size_t i = 0; i < track.items.size(); ++i) visit(track, track.items[i]);
    }
}

void Sequence::ForEachEffect(const std::function<void(fxBase&)>& visit) const {
    for (const auto& track : tracks)
        for (const SequenceItem& item : track->items)
            if (item.effect) visit(*item.effect);
}

void Sequence::SetAllEffectStates(int target) {
    const Pass pass(*this);
    ForEachItem([target](SequenceTrack&, SequenceItem& item) { item.effect->SetState(target); });
}

void Sequence::ResetMusicVolume() {
    ForEachEffect([](fxBase& effect) { SetOpenMusicVolume(effect, 1.0f); });
}

std::shared_ptr<Sequence> Sequence::ReadReferencedTimeline(const std::string& file) {
    const std::string key = FileSystem::Get().CacheKey(file);
    if (passDepth > 0)
        if (const auto kept = passReferencedTimelines.find(key); kept != passReferencedTimelines.end()) return kept->second;
    auto larger = std::make_shared<Sequence>(0);
    if (!larger->LoadSequence(file, false, false)) larger.reset();
    if (passDepth > 0) passReferencedTimelines[key] = larger;
    return larger;
}

// ---------------------------------------------------------------------------
// Look-ups

fxBase* Sequence::FindEffectByName(std::string_view name) const {
    for (const auto& track : tracks)
        for (const SequenceItem& item : track->items)
            if (item.effect->Name == name) return item.effect.get();
    return nullptr;
}

bool Sequence::IsItemSelected(const fxBase& effect) const {
    for (const auto& [trackIndex, itemIndex] : selectedItems) {
        if (trackIndex < 0 || static_cast<size_t>(trackIndex) >= tracks.size()) continue;
        const std::vector<SequenceItem>& items = tracks[static_cast<size_t>(trackIndex)]->items;
        if (itemIndex < 0 || static_cast<size_t>(itemIndex) >= items.size()) continue;
        if (items[static_cast<size_t>(itemIndex)].effect.get() == &effect) return true;
    }
    return false;
}

void Sequence::ForgetNameIndex() const {
    nameIndex.reset();
    passLookups = 0;
}

fxBase* Sequence::FindEffect(const char* name, const char* className, bool searchParents) const {
    if (name && passDepth > 0 && ++passLookups > kWalksPerPass) {
        if (!nameIndex) {
            nameIndex = std::make_unique<EffectNameIndex>();
            nameIndex->Build(tracks);
        }
        if (fxBase* found = nameIndex->Find(name, className)) return found;
        return FindInParents(name, className, searchParents);
    }
    for (const auto& track : tracks) {
        for (const SequenceItem& item : track->items) {
            const fxBase& effect = *item.effect;
            if (name && effect.Name != name) continue;
            if (className && !effect.IsKindOf(className)) continue;
            return item.effect.get();
        }
    }
    return FindInParents(name, className, searchParents);
}

fxBase* Sequence::FindInParents(const char* name, const char* className, bool searchParents) const {
    if (!searchParents || !owner || !owner->sequence) return nullptr;
    return owner->sequence->FindEffect(name, className, true);
}
