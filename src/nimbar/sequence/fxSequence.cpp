#include "nimbar/sequence/fxSequence.h"

#include "nimbar/sequence/SequenceItem.h"
#include "nimbar/core/FileSystem.h"
#include "nimbar/core/Log.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// An empty value or a folder ("seq/", the value a new effect starts with) names no file.
bool NamesAFile(const std::string& path) { return !path.empty() && path.back() != '/' && path.back() != '\\'; }

int64_t& NestedEffects() {
    static int64_t count = 0;
    return count;
}

void LogTooManyNestedEffects(const std::string& path) {
    Log::Get().Print("[fxSequence] \"%s\" not loaded: nested timelines would hold more than %lld effects\n", path.c_str(),
                     static_cast<long long>(fxSequence::kMaxNestedEffects));
}

} // namespace

fxSequence::fxSequence(FxClassInfo* info) : FxClass(info) { nested.owner = this; }

fxSequence::~fxSequence() { EmptyNested(); }

int64_t fxSequence::GetNestedEffectCount() { return NestedEffects(); }

void fxSequence::DeclareRecord(FxClassInfo& info) {
    info.group = "Global";
    info.editorColor = 0xff193606;
    // The exposed attributes of each instance go into its own records.
    info.perInstanceAttributes = true;
}

void fxSequence::DeclareOwnAttributes(FxClassInfo& info, const fxSequence& sample) {
    using Type = FxAttributeType;
    info.AddAttribute(Type::File, "Sequence File", sample, &fxSequence::SequenceFile)
        ->SetFileFilter(".seq")
        ->SetFileFolder("seq");
    info.AddAttribute(Type::Float, "TimeScale", sample, &fxSequence::TimeScale)->SetRange(0.0f, 2.0f);
    info.AddAttribute(Type::Frames, "FrameSeek", sample, &fxSequence::FrameSeek);
    info.AddAttribute(Type::Button, "Sync Duration", sample, &fxSequence::SyncDurationButton);
    info.AddAttribute(Type::Separator, "_Separator_", 0);
}

// ---------------------------------------------------------------------------
// The nested file

void fxSequence::OnAttributeChanged(FxAttribute& attribute) {
    if (attribute.fullName == "Sequence File") ApplySequenceFile();
}

bool fxSequence::IsSameFile(const std::string& a, const std::string& b) {
    return FileSystem::Get().CacheKey(a) == FileSystem::Get().CacheKey(b);
}

const char* fxSequence::RefusalOf(const std::string& path) const {
    int depth = 0; // of the timeline the file would fill: 1 below the root
    for (const EffectTimeline* timeline = sequence; timeline; ++depth) {
        const auto* above = dynamic_cast<const Sequence*>(timeline);
        if (above && IsSameFile(above->path, path)) return "is already played by a timeline it would be nested in";
        const fxBase* owner = timeline->GetOwner();
        timeline = owner ? owner->sequence : nullptr;
    }
    static_assert(kMaxDepth == 32, "the message names the limit");
    if (depth > kMaxDepth) return "would nest timelines deeper than 32";
    return nullptr;
}

bool fxSequence::ApplySequenceFile() {
    emptiedByKill = false;
    if (!NamesAFile(SequenceFile)) {
        EmptyNested();
        return false;
    }
    // A file nesting itself, directly or through others, would load without end.
    if (const char* refusal = RefusalOf(SequenceFile)) {
        Log::Get().Print("[fxSequence] \"%s\" %s: not loaded\n", SequenceFile.c_str(), refusal);
        EmptyNested();
        return false;
    }
    // Once the nested timelines are full, no file is read at all.
    if (NestedEffects() - countedEffects >= kMaxNestedEffects) {
        LogTooManyNestedEffects(SequenceFile);
        EmptyNested();
        return false;
    }
    // While the holding file is read, `sequence` is the timeline being read.
    const auto* holder = dynamic_cast<const Sequence*>(sequence);
    const bool initEffects = !holder || holder->initEffects;
    if (nested.LoadSequence(SequenceFile, initEffects, false)) return CountNestedEffects();
    Log::Get().Print("[fxSequence] Couldn't read the sequence file \"%s\"\n", SequenceFile.c_str());
    return false;
}

bool fxSequence::CountNestedEffects() {
    NestedEffects() -= countedEffects; // what the timeline held before this load
    countedEffects = 0;
    nested.ForEachEffect([this](fxBase&) { ++countedEffects; });
    NestedEffects() += countedEffects;
    if (NestedEffects() <= kMaxNestedEffects) return true;
    LogTooManyNestedEffects(SequenceFile);
    EmptyNested();
    return false;
}

void fxSequence::EmptyNested() {
    nested.Clear();
    NestedEffects() -= countedEffects;
    countedEffects = 0;
}

// ---------------------------------------------------------------------------
// States

void fxSequence::OnStartDemo() {
    // A restart (ReInit) finds the timeline its kill emptied: the file plays again.
    if (emptiedByKill) ApplySequenceFile();
}

void fxSequence::OnKillDemo() {
    EmptyNested();
    emptiedByKill = true;
}

void fxSequence::OnPlay() {
    nested.StartPlaying();
    if (FrameSeek > 0) {
        const float end = static_cast<float>(nested.endTick) / ticksPerSecond;
        nested.time = std::min(std::max(nested.time + static_cast<float>(FrameSeek) / ticksPerSecond, 0.0f), end);
    }
}

void fxSequence::OnStop() {
    nested.playing = false;
    nested.SetAllEffectStates(1);
}

float fxSequence::GetNestedStep() const {
    const float nestedStep = TimeScale * step;
    // NaN or infinity would leave the nested clock there for good.
    return std::isfinite(nestedStep) ? nestedStep : 0.0f;
}

void fxSequence::OnUpdate() { nested.Update(GetNestedStep()); }

void fxSequence::SyncDuration() {
    if (!item) return;
    const int64_t end = static_cast<int64_t>(item->FrameStart) + nested.endTick;
    item->FrameEnd = static_cast<int32_t>(std::clamp<int64_t>(end, INT32_MIN, INT32_MAX));
}

void fxSequence::SyncDurationAction(fxBase* effect) {
    if (auto* self = dynamic_cast<fxSequence*>(effect)) self->SyncDuration();
}

int32_t* fxSequence::TakeSlot() {
    if (!HasFreeSlot()) return nullptr;
    int32_t* slot = &exposureSlots[usedSlots++];
    *slot = 0;
    return slot;
}
