// The camera's key editing: its pose tracks (one key-frame driver per pose
// component), shifted, deleted, jumped between, and the time nudged along them.
#include "nimbar/effects/camera/fxCamera.h"

#include "nimbar/core/SafeRound.h"
#include "nimbar/drivers/KeyFrameDriver.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Seconds to a tick; false when t is no number or the tick does not fit.
bool TickOf(float t, int32_t& tick) { return TryRoundToInt32(static_cast<double>(t) * ticksPerSecond, tick); }

float TimeOfTick(int32_t tick) { return static_cast<float>(tick) / ticksPerSecond; }

// The indices ShiftTrackKeys moves, in the order it moves them: every key
// travels away from the keys still waiting, so none lands on one of them.
std::vector<int> ShiftOrder(int k, int count, bool earlier, bool before, bool after) {
    std::vector<int> order;
    if (earlier) {
        if (before)
            for (int i = 0; i < k; ++i) order.push_back(i);
        order.push_back(k);
        if (after)
            for (int i = k + 1; i < count; ++i) order.push_back(i);
    } else {
        if (after)
            for (int i = count - 1; i > k; --i) order.push_back(i);
        order.push_back(k);
        if (before)
            for (int i = k - 1; i >= 0; --i) order.push_back(i);
    }
    return order;
}

// Where a key is now: its index shifts whenever a move removes a key below it.
int FindKeyRecord(const KeyFrameDriver& track, const KeyRecord& key) {
    const std::vector<KeyRecord>& keys = track.GetKeys();
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i].tick == key.tick && keys[i].id == key.id) return static_cast<int>(i);
    return -1;
}

} // namespace

NoneDriver* fxCamera::FindDriverOf(const FxAttribute& node) const {
    for (const auto& driver : drivers)
        if (driver->attribute == &node) return driver.get();
    return nullptr;
}

KeyFrameDriver* fxCamera::FindKeyTrack(const char* name) const {
    const FxAttribute* node = name ? classInfo->FindAttribute(name) : nullptr;
    NoneDriver* driver = node ? FindDriverOf(*node) : nullptr;
    if (!driver || driver->runtimeType != DriverType_KeyFrame) return nullptr;
    return dynamic_cast<KeyFrameDriver*>(driver);
}

int fxCamera::AddKeyAtCurrentTime(const char* name, CameraKeyTime t) {
    FxAttribute* node = name ? classInfo->FindAttribute(name) : nullptr;
    if (!node || !node->HoldsNumber()) return -1;
    NoneDriver* driver = FindDriverOf(*node);
    if (!driver) {
        std::unique_ptr<NoneDriver> made = CreateDriver(this, DriverType_KeyFrame, node);
        if (!made) return -1;
        driver = made.get();
        AddDriver(std::move(made));
    }
    auto* track = driver->runtimeType == DriverType_KeyFrame ? dynamic_cast<KeyFrameDriver*>(driver) : nullptr;
    if (!track) return -1;
    const float savedTime = localTime;
    if (!t.IsNow()) {
        // The attribute takes the track's value at t: a key added there keeps the curve.
        localTime = t.Or(localTime);
        track->Apply();
    }
    const int index = track->SetKey(-1); // at the tick of the local time, negative ones too
    localTime = savedTime;
    return index;
}

void fxCamera::DeleteTrackKeyAt(const char* name, CameraKeyTime t) {
    KeyFrameDriver* track = FindKeyTrack(name);
    int32_t tick = 0;
    if (!track || !TickOf(t.Or(localTime), tick)) return;
    const int index = track->FindKeyAtTick(tick);
    if (index >= 0) track->RemoveKey(index);
}

// The keys to move are taken before the first move and followed by tick and
// id: a move removes a key sitting at its destination, which shifts the
// indices of every key after it.
void fxCamera::ShiftTrackKeys(const char* name, float dt, bool before, bool after) {
    KeyFrameDriver* track = FindKeyTrack(name);
    int32_t shift = 0, current = 0;
    if (!track || dt == 0.0f || !TickOf(dt, shift) || shift == 0 || !TickOf(localTime, current)) return;
    const int k = track->FindKeyAtTick(current);
    if (k < 0) return;
    const std::vector<KeyRecord> keys = track->GetKeys();
    for (int index : ShiftOrder(k, static_cast<int>(keys.size()), dt < 0.0f, before, after)) {
        const KeyRecord& key = keys[static_cast<size_t>(index)];
        const int64_t target = int64_t{key.tick} + shift;
        const int now = FindKeyRecord(*track, key);
        if (now < 0 || target < INT32_MIN || target > INT32_MAX) continue;
        track->MoveKey(now, static_cast<int32_t>(target), key.value);
    }
}

bool fxCamera::GetTrackKey(const char* name, int index, float& value, float& time) const {
    const KeyFrameDriver* track = FindKeyTrack(name);
    if (!track || index < 0 || static_cast<size_t>(index) >= track->GetKeys().size()) return false;
    const KeyRecord& key = track->GetKeys()[static_cast<size_t>(index)];
    value = key.value;
    time = TimeOfTick(key.tick);
    return true;
}

void fxCamera::SetTrackKeyValue(const char* name, int index, float value) {
    KeyFrameDriver* track = FindKeyTrack(name);
    if (!track || index < 0 || static_cast<size_t>(index) >= track->GetKeys().size()) return;
    std::vector<KeyRecord> keys = track->GetKeys();
    keys[static_cast<size_t>(index)].value = value;
    track->SetKeys(std::move(keys));
}

float fxCamera::EvaluateTrackAt(const char* name, float t) {
    const FxAttribute* node = name ? classInfo->FindAttribute(name) : nullptr;
    if (!node) return 0.0f;
    const float savedTime = localTime;
    localTime = t;
    if (NoneDriver* driver = FindDriverOf(*node)) driver->Apply();
    const float value = node->GetValueAsFloat(this);
    localTime = savedTime;
    return value;
}

void fxCamera::KeyPosition(CameraKeyTime t) {
    for (const char* name : kPositionTracks) AddKeyAtCurrentTime(name, t);
}

void fxCamera::KeyRotation(CameraKeyTime t) {
    for (const char* name : kRotationTracks) AddKeyAtCurrentTime(name, t);
}

void fxCamera::DeleteKeysAt(CameraKeyTime t) {
    for (const char* name : kPositionTracks) DeleteTrackKeyAt(name, t);
    for (const char* name : kRotationTracks) DeleteTrackKeyAt(name, t);
}

void fxCamera::ShiftKeys(float dt, bool before, bool after) {
    for (const char* name : kPositionTracks) ShiftTrackKeys(name, dt, before, after);
    for (const char* name : kRotationTracks) ShiftTrackKeys(name, dt, before, after);
}

void fxCamera::NudgeTime(float dt, bool shiftBefore, bool shiftKeys, bool shiftAfter) {
    if (!std::isfinite(dt)) return; // would stay in the remainder for good
    nudgeRemainder += dt;
    int32_t ticks = 0;
    if (!TickOf(nudgeRemainder, ticks) || ticks == 0) return;
    const float d = TimeOfTick(ticks);
    nudgeRemainder -= d;
    // The keys at the old time move with it.
    if (shiftKeys) ShiftKeys(d, shiftBefore, shiftAfter);
    if (!sequence) return;
    const float end = TimeOfTick(sequence->GetEndTick());
    sequence->SetTime(std::min(std::max(sequence->GetTime() + d, 0.0f), end));
}

void fxCamera::JumpToKey(bool previous, bool next) {
    if (jumpLatch) {
        jumpLatch = previous || next;
        return;
    }
    if (previous == next) return;
    jumpLatch = true;
    const float t = localTime;
    float best = 0.0f;
    for (const auto& driver : drivers) {
        const auto* track =
            driver->runtimeType == DriverType_KeyFrame ? dynamic_cast<const KeyFrameDriver*>(driver.get()) : nullptr;
        if (!track) continue;
        const int k = next ? track->FindNextKey(t + 0.00001f) : track->FindPreviousKey(t - 0.00001f);
        if (k < 0) continue;
        const float gap = TimeOfTick(track->GetKeys()[static_cast<size_t>(k)].tick) - t;
        if (next && gap > 0.0f && (best == 0.0f || best >= gap)) best = gap;
        if (previous && gap < 0.0f && (best == 0.0f || best <= gap)) best = gap;
    }
    if (!sequence) return;
    const float end = TimeOfTick(sequence->GetEndTick());
    sequence->SetTime(std::min(std::max(sequence->GetTime() + best, 0.0f), end));
}

// ---------------------------------------------------------------------------
// Conversion of older key tracks

void fxCamera::ConvertKeyTracks() {
    if (converted) return;
    converted = true;
    AlignPositionKeys();
    // The older tracks keep the world-to-camera placement R(q) T(p), whose
    // inverse is translated by -p whatever q is; its rotation is the
    // conjugate, q with x, y and z negated.
    for (const char* name : kPositionTracks) NegateTrackKeys(name);
    for (size_t i = 0; i < 3; ++i) NegateTrackKeys(kRotationTracks[i]);
    CamPosition = -CamPosition;
    CamQuaternion = glm::vec4(-CamQuaternion.x, -CamQuaternion.y, -CamQuaternion.z, CamQuaternion.w);
}

// Key i of the three position tracks gets one time: where the tracks differ,
// those without a key at the earliest of their times get one there, on their curve.
void fxCamera::AlignPositionKeys() {
    for (int i = 0;; ++i) {
        float times[3];
        bool has[3];
        bool any = false;
        for (size_t c = 0; c < 3; ++c) {
            float value = 0.0f;
            has[c] = GetTrackKey(kPositionTracks[c], i, value, times[c]);
            any = any || has[c];
        }
        if (!any) return;
        if (has[0] && has[1] && has[2] && times[0] == times[1] && times[1] == times[2]) continue;
        float earliest = 1e10f;
        for (size_t c = 0; c < 3; ++c)
            if (has[c]) earliest = std::min(earliest, times[c]);
        for (size_t c = 0; c < 3; ++c)
            if (!has[c] || times[c] != earliest) AddKeyAtCurrentTime(kPositionTracks[c], CameraKeyTime::At(earliest));
    }
}

// Every key of the track, whatever the other tracks hold.
void fxCamera::NegateTrackKeys(const char* name) {
    KeyFrameDriver* track = FindKeyTrack(name);
    if (!track) return;
    std::vector<KeyRecord> keys = track->GetKeys();
    for (KeyRecord& key : keys) key.value = -key.value;
    track->SetKeys(std::move(keys));
}
