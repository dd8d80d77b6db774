/*
 * Carries an effect through its life on a timeline: made from JSON, moved between items, matched
 * against a time, saved and stopped. Load, MoveFrom and the destructor give up a held effect
 * through Reset, which stops it before deleting it. Code that hands an effect to another item must
 * also re-point the effect's raw `item` pointer, as Load and MoveFrom do.
 */
#include "nimbar/sequence/SequenceItem.h"

#include "nimbar/sequence/Sequence.h"
#include "nimbar/sequence/SequenceJson.h"
#include "nimbar/effects/framework/fxBase.h"
#include "nimbar/effects/framework/FxRegistry.h"
#include "nimbar/core/JsonRead.h"
#include "nimbar/core/SafeRound.h"

#include <algorithm>

namespace {

// Ten seconds at the usual 60 ticks per second; the file's default is in
// ticks, whatever the rate.
constexpr int32_t kDefaultFrameEnd = 600;

} // namespace

SequenceItem::SequenceItem() = default;

SequenceItem::SequenceItem(SequenceItem&& source) noexcept { MoveFrom(source); }

SequenceItem& SequenceItem::operator=(SequenceItem&& source) noexcept {
    MoveFrom(source);
    return *this;
}

SequenceItem::~SequenceItem() { Reset(); }

bool SequenceItem::Load(const Json::Value& json, Sequence& owner) {
    FrameStart = 0;
    FrameEnd = kDefaultFrameEnd;
    SequenceJson::ReadNumber(json, "FrameStart", FrameStart);
    SequenceJson::ReadNumber(json, "FrameEnd", FrameEnd);
    const Json::Value* fx = JsonRead::Object(json, "FX");
    if (!fx) return false;
    std::unique_ptr<fxBase> created = FxRegistry::GetInstance().CreateFromJson(*fx, &owner);
    if (!created) return false;
    // The old effect goes only once the new one exists; the span above is replaced even when Load
    // returns false.
    Reset();
    effect = std::move(created);
    effect->item = this;
    return true;
}

void SequenceItem::Save(Json::Value& json) const {
    if (!effect) return;
    if (!json.isObject()) json = Json::Value(Json::objectValue);
    json["FrameStart"] = FrameStart;
    json["FrameEnd"] = FrameEnd;
    effect->SaveJson(json["FX"]);
}

void SequenceItem::MoveFrom(SequenceItem& source) {
    if (&source == this) return;
    Reset();
    FrameStart = source.FrameStart;
    FrameEnd = source.FrameEnd;
    effect = std::move(source.effect);
    Enabled = source.Enabled;
    if (effect) effect->item = this;
    source.FrameStart = -1;
    source.FrameEnd = -1;
    source.Enabled = false;
}

void SequenceItem::Reset() {
    if (!effect) return;
    effect->SetState(0);
    effect.reset();
}

bool SequenceItem::Covers(float t) const {
    // FrameEnd + 1 in 64 bits: FrameEnd may be the largest int.
    const float start = static_cast<float>(FrameStart) / ticksPerSecond;
    // With 60 ticks per second, a span of 60 .. 119 covers 1 <= t < 2, so an item starting at tick
    // 120 follows without gap or overlap.
    const float end = static_cast<float>(static_cast<int64_t>(FrameEnd) + 1) / ticksPerSecond;
    return start <= t && t < end;
}

int32_t SequenceItem::SeekTickAt(float t) const {
    const float ticks = ticksPerSecond * (t - static_cast<float>(FrameStart) / ticksPerSecond);
    int32_t tick = 0;
    // Beyond the int range the span's end is the answer; NaN seeks to the start.
    if (!TryRoundToInt32(ticks, tick)) tick = ticks > 0.0f ? INT32_MAX : 0;
    // A span that ends before it starts counts as length 0, since std::clamp needs ordered bounds.
    // For 60 .. 119 at 60 ticks per second, t = 1.51 gives 30.6 and so tick 31, while t = 3 gives
    // 120, cut to 59.
    const int64_t length = std::max<int64_t>(static_cast<int64_t>(FrameEnd) - FrameStart, 0);
    return static_cast<int32_t>(std::clamp<int64_t>(tick, 0, length));
}
