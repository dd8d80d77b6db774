#include "nimbar/drivers/KeyFrameDriver.h"

#include "nimbar/core/SafeRound.h"
#include "nimbar/effects/framework/EffectTimeline.h"
#include "nimbar/effects/framework/FxAttribute.h"
#include "nimbar/effects/framework/fxBase.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cmath>
#include <functional>

const char* const KeyFrameDriver::kInterpolationNames[KeyFrameInterpolation_Count] = {
    "None", "Linear", "Spline", "Smoothstep", "Bounce", "EasyIn", "EasyOut", "EasyInOut"};

namespace {

constexpr float kPi = 3.1415927f;

float TimeOf(const KeyRecord& key) { return static_cast<float>(key.tick) / ticksPerSecond; }

// Ticks from a to b; in 32 bits keys over 2^31 ticks apart would wrap negative and make a step.
int64_t TickSpan(const KeyRecord& a, const KeyRecord& b) { return int64_t{b.tick} - a.tick; }

bool IsStep(const KeyRecord& a, const KeyRecord& b) { return TickSpan(a, b) < 2; }

// The easing exponent 10 P0 + 2; below 0 (P0 < -0.2) the curve would take the
// root of a negative number, so it stops at 0 (a jump to the next value).
float EaseExponent(float power) { return std::max(10.0f * power + 2.0f, 0.0f); }

// 0..1 shapes of the easing modes. The root's argument is kept at 0 or above:
// a position that rounding (or keys out of order) puts outside 0..1 must not
// turn into NaN.
float EaseIn(float l, float e) { return 1.0f - std::sqrt(std::max(1.0f - std::pow(l, e), 0.0f)); }
float EaseOut(float l, float e) { return std::sqrt(std::max(1.0f - std::pow(1.0f - l, e), 0.0f)); }

// Key ids: the low 32 bits of the high-resolution counter when the key is made.
uint32_t NewKeyId() { return static_cast<uint32_t>(platform::GetCounter()); }

bool TickBefore(const KeyRecord& a, const KeyRecord& b) { return a.tick < b.tick; }

// The index of the first key for which `reached` holds; the key count when
// none does. Along keys in tick order every test used here is false up to some
// key and true from it on (key times never decrease, the rate being
// positive), so a binary search finds the key the walk in list order finds.
template <class Reached>
size_t FirstKeyWhere(const std::vector<KeyRecord>& keys, bool inTickOrder, Reached reached) {
    const auto found = inTickOrder ? std::partition_point(keys.begin(), keys.end(), std::not_fn(reached))
                                   : std::find_if(keys.begin(), keys.end(), reached);
    return static_cast<size_t>(found - keys.begin());
}

} // namespace

KeyFrameDriver::KeyFrameDriver(fxBase* effect_, FxAttribute* attribute_) : NoneDriver(effect_, attribute_) {
    if (!attribute) return;
    AddInt("_eInterpolation", &_eInterpolation);
    AddKeys("_aKeys", &keys);
    AddFloat("_fParams", _fParams, 2);
}

void KeyFrameDriver::Load(const Json::Value& v) {
    NoneDriver::Load(v);
    RefreshKeyOrder();
}

bool KeyFrameDriver::Evaluate(float t, float& value) {
    const size_t n = keys.size();
    if (n == 0) return false;
    if (n == 1 || t <= TimeOf(keys.front())) {
        value = keys.front().value;
        return true;
    }
    if (t >= TimeOf(keys.back())) {
        value = keys.back().value;
        return true;
    }
    // Only a t that is not a number gets here without a key after it.
    const size_t i = FirstKeyAfter(t);
    if (i >= n) return false;
    return InterpolateSegment(i, t, value);
}

bool KeyFrameDriver::InterpolateSegment(size_t i, float t, float& value) const {
    const KeyRecord& before = keys[i - 1];
    const KeyRecord& after = keys[i];
    const float p = before.value;
    if (_eInterpolation == KeyFrameInterpolation_None || IsStep(before, after)) {
        value = p;
        return true;
    }
    const float q = after.value;
    const float l = (t - TimeOf(before)) / (static_cast<float>(TickSpan(before, after)) / ticksPerSecond);
    const float e = EaseExponent(_fParams[0]);
    switch (_eInterpolation) {
    case KeyFrameInterpolation_Linear: value = p + (q - p) * l; break;
    case KeyFrameInterpolation_Spline: value = SplineValue(i, l); break;
    case KeyFrameInterpolation_Smoothstep: value = p + (q - p) * (3.0f - 2.0f * l) * l * l; break;
    case KeyFrameInterpolation_Bounce: {
        // The arc shrinks by 1 - P1 from one segment to the next.
        const float amplitude = 10.0f * _fParams[0] * std::pow(1.0f - _fParams[1], static_cast<float>(i - 1));
        value = p + (q - p) * l + amplitude * std::sin(kPi * l);
        break;
    }
    case KeyFrameInterpolation_EasyIn: value = p + (q - p) * EaseIn(l, e); break;
    case KeyFrameInterpolation_EasyOut: value = p + (q - p) * EaseOut(l, e); break;
    case KeyFrameInterpolation_EasyInOut: value = p + (q - p) * (i % 2 == 1 ? EaseIn(l, e) : EaseOut(l, e)); break;
    default: return false;
    }
    return true;
}

float KeyFrameDriver::SplineValue(size_t i, float l) const {
    const float p1 = keys[i - 1].value;
    const float p2 = keys[i].value;
    // Outer points: the neighbours, repeated at the ends; a step next to the
    // segment continues the segment's slope instead of the step's.
    float p0 = i >= 2 ? keys[i - 2].value : p1;
    if (i >= 2 && IsStep(keys[i - 2], keys[i - 1])) p0 = p1 + (p1 - p2) / 2.0f;
    float p3 = i + 1 < keys.size() ? keys[i + 1].value : p2;
    if (i + 1 < keys.size() && IsStep(keys[i], keys[i + 1])) p3 = p2 + (p2 - p1) / 2.0f;
    const float l2 = l * l;
    const float l3 = l2 * l;
    return 0.5f * ((-l3 + 2.0f * l2 - l) * p0 + (3.0f * l3 - 5.0f * l2 + 2.0f) * p1 + (-3.0f * l3 + 4.0f * l2 + l) * p2 +
                   (l3 - l2) * p3);
}

bool KeyFrameDriver::ProducesValue() const { return !keys.empty(); }

bool KeyFrameDriver::HasKeyAt(int tick) const { return FindKey(tick) != -1; }

bool KeyFrameDriver::HasKeyInRange(float t0, float t1) const {
    const size_t i = FirstKeyFrom(t0);
    return i < keys.size() && TimeOf(keys[i]) <= t1;
}

bool KeyFrameDriver::GetCurrentTick(int32_t& tick) const {
    const float localTime = effect ? effect->localTime : 0.0f;
    return TryRoundToInt32(ticksPerSecond * localTime, tick);
}

int KeyFrameDriver::SetKey(int tick) {
    if (tick < 0 && !GetCurrentTick(tick)) return -1;
    const float value = attribute ? attribute->GetValueAsFloat(effect) : 0.0f;
    const size_t existing = FirstKeyAtTick(tick);
    if (existing < keys.size()) {
        keys[existing].value = value;
        return static_cast<int>(existing);
    }
    keys.push_back({tick, value, NewKeyId()});
    SortKeys();
    return static_cast<int>(FirstKeyAtTick(tick));
}

void KeyFrameDriver::RemoveKey(int index) {
    if (index < 0 || static_cast<size_t>(index) >= keys.size()) return;
    keys.erase(keys.begin() + index);
    RefreshKeyOrder();
}

int KeyFrameDriver::MoveKey(int index, int newTick, float newValue) {
    if (index < 0 || static_cast<size_t>(index) >= keys.size()) return -1;
    // The key is followed by its position: ids need not be unique (keys
    // loaded without "i" all have id 0).
    const size_t other = FirstKeyAtTick(newTick);
    if (other < keys.size() && other != static_cast<size_t>(index)) {
        keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(other));
        if (other < static_cast<size_t>(index)) --index;
    }
    keys[static_cast<size_t>(index)].tick = newTick;
    keys[static_cast<size_t>(index)].value = newValue;
    SortKeys();
    return index;
}

int KeyFrameDriver::FindKey(int tick) const {
    if (tick < 0 && !GetCurrentTick(tick)) return -1;
    return FindKeyAtTick(tick);
}

int KeyFrameDriver::FindKeyAtTick(int32_t tick) const {
    const size_t i = FirstKeyAtTick(tick);
    return i < keys.size() ? static_cast<int>(i) : -1;
}

int KeyFrameDriver::FindNextKey(float t) const {
    const size_t i = FirstKeyAfter(t);
    return i < keys.size() ? static_cast<int>(i) : -1;
}

int KeyFrameDriver::FindPreviousKey(float t) const {
    if (keysInTickOrder) return static_cast<int>(FirstKeyFrom(t)) - 1; // every key before it is below t
    for (size_t i = keys.size(); i-- > 0;)
        if (TimeOf(keys[i]) < t) return static_cast<int>(i);
    return -1;
}

void KeyFrameDriver::SetKeys(std::vector<KeyRecord> newKeys) {
    keys = std::move(newKeys);
    RefreshKeyOrder();
}

size_t KeyFrameDriver::FirstKeyFrom(float t) const {
    return FirstKeyWhere(keys, keysInTickOrder, [t](const KeyRecord& key) { return TimeOf(key) >= t; });
}

size_t KeyFrameDriver::FirstKeyAfter(float t) const {
    return FirstKeyWhere(keys, keysInTickOrder, [t](const KeyRecord& key) { return TimeOf(key) > t; });
}

size_t KeyFrameDriver::FirstKeyAtTick(int32_t tick) const {
    const size_t i = keysInTickOrder
                         ? FirstKeyWhere(keys, true, [tick](const KeyRecord& key) { return key.tick >= tick; })
                         : FirstKeyWhere(keys, false, [tick](const KeyRecord& key) { return key.tick == tick; });
    return i < keys.size() && keys[i].tick == tick ? i : keys.size();
}

void KeyFrameDriver::SortKeys() {
    std::stable_sort(keys.begin(), keys.end(), TickBefore);
    keysInTickOrder = true;
}

void KeyFrameDriver::RefreshKeyOrder() { keysInTickOrder = std::is_sorted(keys.begin(), keys.end(), TickBefore); }
