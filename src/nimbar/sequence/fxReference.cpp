#include "nimbar/sequence/fxReference.h"

#include "nimbar/sequence/Sequence.h"
#include "nimbar/sequence/SequenceItem.h"
#include "nimbar/sequence/SequenceTrack.h"
#include "nimbar/sequence/fxSequence.h"

#include <json/value.h>

#include <algorithm>
#include <cstdint>

namespace {

int32_t ClampToInt32(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

bool Overlap(const ItemSpan& a, const ItemSpan& b) { return a.FrameStart < b.FrameEnd && b.FrameStart < a.FrameEnd; }

// The first item playing `path` through an fxSequence (that class exactly, not a kind of it).
const SequenceItem* FindHost(const Sequence& larger, const std::string& path) {
    for (const auto& track : larger.tracks)
        for (const SequenceItem& item : track->items) {
            if (item.effect->classInfo->className != fxSequence::kClassName) continue;
            const auto* nested = dynamic_cast<const fxSequence*>(item.effect.get());
            if (nested && fxSequence::IsSameFile(nested->SequenceFile, path)) return &item;
        }
    return nullptr;
}

// The first item of that Name whose span overlaps the host's.
const SequenceItem* FindSource(const Sequence& larger, const std::string& name, const SequenceItem& host) {
    for (const auto& track : larger.tracks)
        for (const SequenceItem& item : track->items)
            if (item.effect->Name == name && Overlap(host, item)) return &item;
    return nullptr;
}

} // namespace

fxReference::fxReference(FxClassInfo* info) : FxClass(info), SequenceFile(mainSequenceFile) {}

fxReference::~fxReference() { DeleteClone(); }

void fxReference::DeclareRecord(FxClassInfo& info) { info.group = "Global"; }

void fxReference::DeclareOwnAttributes(FxClassInfo& info, const fxReference& sample) {
    info.AddAttribute(FxAttributeType::File, "Sequence File", sample, &fxReference::SequenceFile)
        ->SetFileFilter(".seq")
        ->SetFileFolder("seq");
    info.AddAttribute(FxAttributeType::String, "Fx Name", sample, &fxReference::FxName);
}

fxBase* fxReference::GetClone() const { return cloneItem ? cloneItem->effect.get() : nullptr; }

void fxReference::GetCloneSpan(int32_t sourceStart, int32_t sourceEnd, int32_t hostStart, int32_t& frameStart,
                               int32_t& frameEnd) {
    // Far apart spans would overflow 32 bits; the length is kept when the start had to be clamped.
    const int64_t length = static_cast<int64_t>(sourceEnd) - sourceStart;
    frameStart = ClampToInt32(static_cast<int64_t>(sourceStart) - hostStart);
    frameEnd = ClampToInt32(static_cast<int64_t>(frameStart) + length);
}

// ---------------------------------------------------------------------------
// Making the clone

void fxReference::OnStartDemo() {
    DeleteClone();
    // Played nested inside the larger file, the real effect draws already.
    if (FxName.empty() || SequenceFile.empty() || !sequence || sequence->GetOwner()) return;
    auto* own = dynamic_cast<Sequence*>(sequence);
    if (!own) return;
    // Its effects stay in state 0: only the copy is ever started.
    if (const std::shared_ptr<Sequence> larger = own->ReadReferencedTimeline(SequenceFile)) MakeClone(*larger, *own);
}

void fxReference::MakeClone(const Sequence& larger, const Sequence& own) {
    const SequenceItem* host = FindHost(larger, own.path);
    const SequenceItem* sourceItem = host ? FindSource(larger, FxName, *host) : nullptr;
    if (!sourceItem) return;

    // The source's own record: a private copy brings its per-instance attributes along.
    const fxBase& source = *sourceItem->effect;
    std::unique_ptr<fxBase> clone = source.classInfo->factory(source.classInfo);
    if (!clone) return;
    Json::Value properties, propertiesDynamic;
    source.Save(properties, propertiesDynamic);
    clone->Load(properties, propertiesDynamic);

    cloneItem = std::make_unique<SequenceItem>();
    GetCloneSpan(sourceItem->FrameStart, sourceItem->FrameEnd, host->FrameStart, cloneItem->FrameStart,
                 cloneItem->FrameEnd);
    cloneItem->Enabled = sourceItem->Enabled;
    cloneItem->effect = std::move(clone);
    cloneItem->effect->item = cloneItem.get();
    cloneItem->effect->SetState(1); // OnStartDemo, viewport inputs (none without a timeline)
}

void fxReference::DeleteClone() { cloneItem.reset(); } // the item brings its effect to state 0 first

// ---------------------------------------------------------------------------
// Forwarding

void fxReference::OnKillDemo() { DeleteClone(); }

void fxReference::OnLoad() {
    if (fxBase* clone = GetClone()) clone->SetState(2);
}

void fxReference::OnUnload() {
    if (fxBase* clone = GetClone()) clone->SetState(1);
}

void fxReference::OnPlay() {
    fxBase* clone = GetClone();
    if (!clone) return;
    clone->SetState(3);
    timeOffset = clone->localTime - localTime;
}

void fxReference::OnStop() {
    if (fxBase* clone = GetClone()) clone->SetState(2);
}

void fxReference::OnUpdate() {
    fxBase* clone = GetClone();
    if (!clone) return;
    clone->SetState(state);
    clone->requestedStep = requestedStep;
    clone->localTime = timeOffset + previousTime;
    clone->ExternalUpdate();
}

void fxReference::OnSeek(int tick, float newTime, float oldTime) {
    if (fxBase* clone = GetClone()) clone->OnSeek(tick, newTime, oldTime);
}

// The clone sees the name, but its class must not rename this effect's attributes.
void fxReference::RenameLegacyAttribute(std::string& name) {
    if (fxBase* clone = GetClone()) {
        std::string seen = name;
        clone->RenameLegacyAttribute(seen);
    }
}

FxAttribute* fxReference::FindCloneAttribute(const FxAttribute& attribute) const {
    fxBase* clone = GetClone();
    return clone ? clone->classInfo->FindAttribute(attribute.fullName) : nullptr;
}

void fxReference::OnAttributeChanged(FxAttribute& attribute) {
    if (FxAttribute* node = FindCloneAttribute(attribute)) GetClone()->OnAttributeChanged(*node);
}

void fxReference::OnAttributeEdited(FxAttribute& attribute) {
    if (FxAttribute* node = FindCloneAttribute(attribute)) GetClone()->OnAttributeEdited(*node);
}
