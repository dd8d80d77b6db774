/*
 * Builds tracks of each kind and moves their items between JSON and memory. Create picks the
 * class, then the virtual Load fills it, and derived tracks call the base Load and Save before
 * handling data of their own. The base track stores no enabled flag: it spreads the file's flag
 * over its items and works it out from them again when asked.
 */
#include "nimbar/sequence/SequenceTrack.h"

#include "nimbar/sequence/Sequence.h"
#include "nimbar/sequence/SequenceTrackFps.h"
#include "nimbar/sequence/SequenceTrackFreq.h"
#include "nimbar/effects/framework/fxBase.h"
#include "nimbar/core/JsonRead.h"
#include "nimbar/core/SafeRound.h"

#include <algorithm>
#include <utility>

namespace {

// Colours are ARGB words; files may hold them signed (as written) or unsigned.
bool ReadColor(const Json::Value& json, int32_t& color) {
    // An unsigned 4278255360 does not fit the signed read, so the second read takes it and the
    // cast keeps its bits, giving -16711936.
    if (JsonRead::Read(json, "Color", color)) return true;
    uint32_t bits = 0;
    if (!JsonRead::Read(json, "Color", bits)) return false;
    color = static_cast<int32_t>(bits);
    return true;
}

} // namespace

std::unique_ptr<SequenceTrack> SequenceTrack::Create(int32_t type) {
    switch (type) {
    case SequenceTrackType_FrameTime: return std::make_unique<SequenceTrackFps>();
    case SequenceTrackType_Frequency: return std::make_unique<SequenceTrackFreq>();
    default: return std::make_unique<SequenceTrack>();
    }
}

int32_t SequenceTrack::DefaultItemEndTick() {
    int32_t tick = 0;
    return TryRoundToInt32(ticksPerSecond * 10.0f, tick) ? tick : INT32_MIN;
}

SequenceTrack::SequenceTrack() = default;

SequenceTrack::~SequenceTrack() = default;

void SequenceTrack::DrawTimeline(TimelineCanvas&, float, float, float, float, int32_t, float) {}

void SequenceTrack::Load(const Json::Value& json, Sequence& owner) {
    name.reset();
    std::string text;
    if (JsonRead::Read(json, "Name", text)) name = std::move(text);
    ReadColor(json, color);
    if (const Json::Value* list = JsonRead::Array(json, "Items")) {
        // Items are appended to those already held, so a second Load adds to the track instead of
        // replacing its items.
        items.reserve(items.size() + list->size());
        for (const Json::Value& element : *list) {
            SequenceItem item;
            if (!item.Load(element, owner)) continue;
            items.push_back(std::move(item));
            // Set through items.back() because the local item lost its effect to the move.
            items.back().effect->sequence = &owner;
        }
    }
    bool enabled = true;
    JsonRead::Read(json, "Enabled", enabled);
    // Has to follow the items, since the base SetEnabled writes only to those present. The call is
    // virtual: a frame-time track sets its own flag here.
    SetEnabled(enabled);
}

void SequenceTrack::Save(Json::Value& json) const {
    if (!json.isObject()) json = Json::Value(Json::objectValue);
    if (name) json["Name"] = *name;
    if (color != 0) json["Color"] = color;
    if (type != SequenceTrackType_Effects) json["Type"] = type;
    // One flag stands for the whole track: with one item on and two off, a base track saves true,
    // and loading that turns all three on.
    json["Enabled"] = IsEnabled();
    // Assigning a null value first drops items from an earlier save into the same object; the
    // first append turns it into an array.
    Json::Value& list = json["Items"] = Json::Value();
    for (const SequenceItem& item : items) {
        Json::Value element;
        item.Save(element);
        list.append(std::move(element));
    }
}

float SequenceTrack::GetMaxValue() const { return 0.0f; }

bool SequenceTrack::IsEnabled() const {
    return items.empty() || std::any_of(items.begin(), items.end(), [](const SequenceItem& i) { return i.Enabled; });
}

void SequenceTrack::SetEnabled(bool enabled) {
    for (SequenceItem& item : items) item.Enabled = enabled;
}

int SequenceTrack::InsertEffect(std::unique_ptr<fxBase>&& effect, Sequence& owner) {
    if (type != SequenceTrackType_Effects || !effect) return -1;
    // Items wholly before tick 0 may stay in front of the new one; an item
    // reaching tick 0 leaves no room.
    size_t at = 0;
    // Stops at the first item starting after tick 0, so items are expected in order of FrameStart.
    // With items at -20 .. -1 and 90 .. 200, `at` becomes 1 and the new item ends at 89, just
    // before its neighbour.
    for (; at < items.size() && items[at].FrameStart <= 0; ++at)
        if (items[at].FrameEnd >= 0) return -1;
    SequenceItem item;
    item.FrameStart = 0;
    item.FrameEnd = DefaultItemEndTick();
    if (at < items.size()) item.FrameEnd = std::min(item.FrameEnd, items[at].FrameStart - 1);
    // Ownership is taken only after the last return of -1, which is what leaves a refused effect
    // with the caller.
    item.effect = std::move(effect);
    item.Enabled = true;
    item.effect->sequence = &owner;
    // The move into the vector points the effect's item at its new place.
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
    return static_cast<int>(at);
}
