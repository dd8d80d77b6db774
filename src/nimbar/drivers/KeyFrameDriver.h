#pragma once
// Driver type 1: key frames, (tick, value) pairs on the effect's own
// timeline, with one interpolation mode for the whole driver. The camera and
// particle effects make and edit them; SeedDriverKeyframe builds on it.
//
//   KeyFrameDriver d(&effect, attribute);
//   d._eInterpolation = KeyFrameInterpolation_Smoothstep;
//   d.SetKey(0);                 // the attribute's current value at tick 0
//   d.SetKey(-1);                // ... at the current tick (ticksPerSecond x local time)
//   d.MoveKey(1, 120, 0.5f);     // another key at tick 120 goes; the keys are sorted again
//   float v;
//   if (d.Evaluate(t, v)) ...
//
// The value at t lies in the segment from key i - 1 to key i, where key i is
// the first key (in list order) whose time tick / ticksPerSecond exceeds t;
// up to the first key's time the first value holds, from the last key's time
// on the last. Keys on neighbouring ticks (less than 2 apart) make a step.
// Tick differences are taken in 64 bits: keys far apart stay a segment.
//
// The key operations keep the keys in tick order; keys loaded from a file
// keep their file order. While the keys are in tick order every search is a
// binary search, otherwise a walk in list order, so both find the same key.
#include "nimbar/effects/framework/NoneDriver.h"

#include <cstdint>
#include <vector>

namespace Json {
class Value;
}

// The values of "_eInterpolation"; the names are the panel's.
enum KeyFrameInterpolation : int32_t {
    KeyFrameInterpolation_None = 0,       // each value held until the next key
    KeyFrameInterpolation_Linear = 1,
    KeyFrameInterpolation_Spline = 2,     // Catmull-Rom through four keys
    KeyFrameInterpolation_Smoothstep = 3,
    KeyFrameInterpolation_Bounce = 4,     // linear plus a sine arc shrinking from segment to segment
    KeyFrameInterpolation_EasyIn = 5,
    KeyFrameInterpolation_EasyOut = 6,
    KeyFrameInterpolation_EasyInOut = 7,  // EasyIn and EasyOut segment by segment
    KeyFrameInterpolation_Count = 8,
};

class KeyFrameDriver : public NoneDriver {
public:
    static const char* const kInterpolationNames[KeyFrameInterpolation_Count];

    // Registers "_eInterpolation", "_aKeys" and "_fParams" after the base keys.
    KeyFrameDriver(fxBase* effect, FxAttribute* attribute);

    // The base load; the keys stay in the order the file gives.
    void Load(const Json::Value& v) override;
    // False without keys, for a mode outside 0..7 inside a segment, and when
    // no key's time exceeds t inside the keys' span (t not a number).
    bool Evaluate(float t, float& value) override;
    bool ProducesValue() const override; // true when the driver holds a key
    bool HasKeyAt(int tick) const override;
    // The first key whose time is at or after t0 exists and its time is at or before t1.
    bool HasKeyInRange(float t0, float t1) const override;
    // The mode, its parameters, a row per key and "Create Key" (Ctrl: "Create
    // First" at tick 0, Alt: "Create Last" at the item's last tick).
    void DrawEditor() override;

    // A key at `tick` (a negative tick: the current tick) holding the driven
    // attribute's current value: the key there gets the value, else a new key
    // is added and the keys are sorted. Returns the key's index; -1, adding
    // nothing, when the current tick does not fit 32 bits.
    int SetKey(int tick);
    // An index outside the keys is ignored.
    void RemoveKey(int index);
    // Another key at `newTick` is removed; the key at `index` gets the tick
    // and value; the keys are sorted. Returns the key's index before that
    // sort; -1, changing nothing, for an index outside the keys.
    int MoveKey(int index, int newTick, float newValue);
    // The first key at `tick` (a negative tick: the current tick), or -1.
    int FindKey(int tick) const;
    // The first key at `tick`, negative ones too, or -1.
    int FindKeyAtTick(int32_t tick) const;
    // The first key whose time exceeds t, or -1.
    int FindNextKey(float t) const;
    // The last key whose time is below t, or -1.
    int FindPreviousKey(float t) const;

    const std::vector<KeyRecord>& GetKeys() const { return keys; }
    // Replaces the keys as given, in that order (as a load does).
    void SetKeys(std::vector<KeyRecord> newKeys);
    bool AreKeysInTickOrder() const { return keysInTickOrder; }
    // ticksPerSecond x the effect's local time, rounded; false when it does not fit 32 bits.
    bool GetCurrentTick(int32_t& tick) const;

    int32_t _eInterpolation = KeyFrameInterpolation_Spline;
    // P0: "Power" of the easing modes, "Amplitude" of Bounce; P1: "Attenuation" of Bounce.
    float _fParams[2] = {0.0f, 0.0f};

protected:
    // The key-frame rows of the panel, without an ID scope of their own.
    void DrawKeyFrameRows();

private:
    void DrawKeyRows();
    void DrawCreateKeyButton();
    // The index of the first key at or after (lower) / after (upper) t, in
    // list order; the key count when there is none.
    size_t FirstKeyFrom(float t) const;
    size_t FirstKeyAfter(float t) const;
    size_t FirstKeyAtTick(int32_t tick) const;
    bool InterpolateSegment(size_t i, float t, float& value) const;
    float SplineValue(size_t i, float l) const;
    void SortKeys();
    void RefreshKeyOrder();

    std::vector<KeyRecord> keys; // "_aKeys"
    bool keysInTickOrder = true;  // refreshed by every change of the keys
};
