/*
 * Checks how a keyframe driver turns a list of (tick, value, id) records into a value at a time in
 * seconds, and how its key operations edit that list. The evaluation tests fix the tick rate at
 * 60, so tick 60 lies at 1 s, then build a driver over a fresh effect and compare results with
 * numbers worked out by hand or by a plain walk over the keys. The editing tests compare ticks,
 * values and returned positions. A negative tick stands for the effect's current time, and
 * out-of-order keys are kept until a key operation sorts them. The rest covers faulty input, the
 * JSON round trip and creation through the factory.
 */
#include "nimbar/drivers/KeyFrameDriver.h"

#include "nimbar/effects/framework/DriverFactory.h"
#include "nimbar/effects/framework/EffectTimeline.h"
#include "support/DriverTestEffect.h"

#include <json/value.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace {

using Keys = std::vector<KeyRecord>;

// A driver of `effect`'s "Value" (drivers are neither copied nor moved).
std::unique_ptr<KeyFrameDriver> MakeDriver(fxDriven& effect, int32_t mode, const Keys& keys, float p0 = 0.0f,
                                           float p1 = 0.0f) {
    // The driver is given the effect's address, so callers declare the effect before the driver,
    // which makes the driver go first at scope end.
    auto driver = std::make_unique<KeyFrameDriver>(&effect, effect.Attribute("Value"));
    driver->_eInterpolation = mode;
    driver->_fParams[0] = p0;
    driver->_fParams[1] = p1;
    driver->SetKeys(keys);
    return driver;
}

// l = 0.5 in every segment 60 ticks long, at 60 ticks per second.
constexpr float kSqrt3Half = 0.8660254f; // sqrt(1 - 0.5^2): EasyOut at l = 0.5 with the exponent 2

} // namespace

// Each row gets its own effect and driver, so no key or parameter carries over. Here l is the
// fraction of the segment that has passed: with keys at ticks 0 and 60, t = 0.25 s gives l = 0.25.
TEST(KeyFrameDriver, EveryModeGivesItsCurveInsideASegment) {
    ScopedTickRate rate(60.0f);
    struct Case {
        const char* what;
        int32_t mode;
        Keys keys;
        float p0, p1, t, expected;
    };
    // On this pair a plain linear run is 2 + 2 l, so an eased row reads as 2 + 2 times its curve.
    const Keys rise = {{0, 2.0f, 1}, {60, 4.0f, 2}};
    // Halfway up the first segment the spline gives (-0 + 9 x 0 + 9 x 1 - 0) / 16 = 0.5625. A
    // linear run would give 0.5, so the row tells the two apart.
    const Keys hill = {{0, 0.0f, 1}, {60, 1.0f, 2}, {120, 0.0f, 3}};
    // All values are 0, which leaves the bounce alone in the result. P0 = 0.1 gives a height of
    // 1.0, and P1 = 0.5 halves it in the second segment. On `rise`, P1 = 0 still leaves the first
    // segment its full height.
    const Keys flat = {{0, 0.0f, 1}, {60, 0.0f, 2}, {120, 0.0f, 3}};
    // EasyInOut alternates by segment, so three segments are needed to see it return to easing in.
    // The third runs from 2 to 3: 2 + (1 - 0.866) = 3 - 0.866.
    const Keys stairs = {{0, 0.0f, 1}, {60, 1.0f, 2}, {120, 2.0f, 3}, {180, 3.0f, 4}};
    for (const Case& c : std::initializer_list<Case>{
             {"None holds the value before", KeyFrameInterpolation_None, rise, 0, 0, 0.5f, 2.0f},
             {"Linear", KeyFrameInterpolation_Linear, rise, 0, 0, 0.25f, 2.5f},
             {"Spline through 0, 1, 0", KeyFrameInterpolation_Spline, hill, 0, 0, 0.5f, 0.5625f},
             {"Spline before the first key", KeyFrameInterpolation_Spline, hill, 0, 0, -1.0f, 0.0f},
             {"Spline after the last key", KeyFrameInterpolation_Spline, hill, 0, 0, 5.0f, 0.0f},
             {"Spline on a key", KeyFrameInterpolation_Spline, hill, 0, 0, 1.0f, 1.0f},
             // 2 + 2 (3 - 2 l) l^2 at l = 0.25
             {"Smoothstep", KeyFrameInterpolation_Smoothstep, rise, 0, 0, 0.25f, 2.3125f},
             {"Bounce, first segment: 1.0 sin(pi l)", KeyFrameInterpolation_Bounce, flat, 0.1f, 0.5f, 0.5f, 1.0f},
             {"Bounce, second segment: 0.5 sin(pi l)", KeyFrameInterpolation_Bounce, flat, 0.1f, 0.5f, 1.5f, 0.5f},
             {"Bounce on a rise", KeyFrameInterpolation_Bounce, rise, 0.1f, 0.0f, 0.25f, 2.5f + 0.70710677f},
             // 1 - sqrt(1 - l^e), e = 10 P0 + 2
             {"EasyIn, exponent 2", KeyFrameInterpolation_EasyIn, rise, 0, 0, 0.5f, 2.0f + 2.0f * (1.0f - kSqrt3Half)},
             {"EasyIn, exponent 3", KeyFrameInterpolation_EasyIn, rise, 0.1f, 0, 0.5f,
              2.0f + 2.0f * (1.0f - std::sqrt(0.875f))},
             // sqrt(1 - (1 - l)^e)
             {"EasyOut, exponent 2", KeyFrameInterpolation_EasyOut, rise, 0, 0, 0.5f, 2.0f + 2.0f * kSqrt3Half},
             {"EasyOut, exponent 3", KeyFrameInterpolation_EasyOut, rise, 0.1f, 0, 0.25f,
              2.0f + 2.0f * std::sqrt(1.0f - 0.421875f)},
             {"EasyInOut, segment 1 eases in", KeyFrameInterpolation_EasyInOut, stairs, 0, 0, 0.5f, 1.0f - kSqrt3Half},
             {"EasyInOut, segment 2 eases out", KeyFrameInterpolation_EasyInOut, stairs, 0, 0, 1.5f, 1.0f + kSqrt3Half},
             {"EasyInOut, segment 3 eases in", KeyFrameInterpolation_EasyInOut, stairs, 0, 0, 2.5f,
              3.0f - kSqrt3Half},
         }) {
        SCOPED_TRACE(c.what);
        fxDriven effect;
        auto driver = MakeDriver(effect, c.mode, c.keys, c.p0, c.p1);
        EXPECT_NEAR(EvaluateAt(*driver, c.t), c.expected, 1e-5f);
    }
}

// Keys one tick apart do not blend: the first value holds until the second key's time. At tick
// 10.9 a linear blend would already give about 0.9, but 0 is expected.
TEST(KeyFrameDriver, NeighbouringTicksMakeAStepInEveryMode) {
    ScopedTickRate rate(60.0f);
    // Mode numbers run from 0 without gaps, and the same number indexes the name table, so a mode
    // added before the count is tested here too.
    for (int32_t mode = 0; mode < KeyFrameInterpolation_Count; ++mode) {
        SCOPED_TRACE(KeyFrameDriver::kInterpolationNames[mode]);
        fxDriven effect;
        auto driver = MakeDriver(effect, mode, {{10, 0.0f, 1}, {11, 1.0f, 2}});
        for (float t : {10.0f / 60.0f, 10.3f / 60.0f, 10.9f / 60.0f}) EXPECT_EQ(EvaluateAt(*driver, t), 0.0f) << t;
        for (float t : {11.0f / 60.0f, 12.0f / 60.0f, 100.0f}) EXPECT_EQ(EvaluateAt(*driver, t), 1.0f) << t;
    }
}

// A step beside a segment must not bend its curve, so the control point beyond the step is
// replaced by one that continues the segment's own slope. With the step before, (-0.5 + 9 + 18 -
// 3) / 16 = 1.46875, where the real neighbour 0 would give 1.5. With the step after, (0 + 0 + 9 -
// 1.5) / 16 = 0.46875, where the real neighbour 2 would give 0.4375.
TEST(KeyFrameDriver, SplineContinuesTheSegmentsSlopeBesideAStep) {
    ScopedTickRate rate(60.0f);
    struct Case {
        const char* what;
        Keys keys;
        float t, expected;
    };
    // At l = 0.5 the spline is (-P0 + 9 P1 + 9 P2 - P3) / 16.
    for (const Case& c : std::initializer_list<Case>{
             {"no step: the neighbours", {{0, 0.0f, 1}, {60, 1.0f, 2}, {120, 2.0f, 3}, {180, 3.0f, 4}}, 1.5f, 1.5f},
             // P0 = P1 + (P1 - P2) / 2 = 0.5 when the step (0, 1) ends at P1.
             {"a step before: P0 mirrored", {{0, 0.0f, 1}, {1, 1.0f, 2}, {61, 2.0f, 3}, {121, 3.0f, 4}}, 31.0f / 60.0f,
              1.46875f},
             // P3 = P2 + (P2 - P1) / 2 = 1.5 when the step (60, 61) starts at P2; P0 = P1 in the first segment.
             {"a step after: P3 mirrored", {{0, 0.0f, 1}, {60, 1.0f, 2}, {61, 2.0f, 3}}, 0.5f, 0.46875f},
             {"last segment: P3 = P2", {{0, 0.0f, 1}, {60, 1.0f, 2}}, 0.5f, 0.5f},
         }) {
        SCOPED_TRACE(c.what);
        fxDriven effect;
        auto driver = MakeDriver(effect, KeyFrameInterpolation_Spline, c.keys);
        EXPECT_NEAR(EvaluateAt(*driver, c.t), c.expected, 1e-5f);
    }
}

// The two failures differ: without keys the driver also reports that it produces no value, while
// with keys and an unknown mode it still reports that it does, and only the evaluation fails.
// Callers therefore have to check the result of Evaluate as well.
TEST(KeyFrameDriver, GivesNoValueWithoutKeysOrForAnUnknownMode) {
    ScopedTickRate rate(60.0f);
    fxDriven effect;
    float value = -7.0f;
    auto empty = MakeDriver(effect, KeyFrameInterpolation_Linear, {});
    EXPECT_FALSE(empty->Evaluate(0.5f, value));
    EXPECT_FALSE(empty->ProducesValue());

    for (int32_t mode : {8, -1, 255}) {
        auto driver = MakeDriver(effect, mode, {{0, 0.0f, 1}, {60, 1.0f, 2}});
        EXPECT_FALSE(driver->Evaluate(0.5f, value)) << mode;
        EXPECT_TRUE(driver->ProducesValue());
        // Applied, it leaves the attribute as it was.
        effect.value = 0.25f;
        // Apply takes no time argument, so the time is set on the effect. At 0.5 s a linear run
        // over these keys would write 0.5, so a remaining 0.25 shows that nothing was written.
        effect.localTime = 0.5f;
        driver->Apply();
        EXPECT_EQ(effect.value, 0.25f);
    }
}

// A single key forms no segment, so even the spline, which wants four points, has to fall back to
// the key's value before, on and after it.
TEST(KeyFrameDriver, OneKeyHoldsItsValueEverywhere) {
    ScopedTickRate rate(60.0f);
    fxDriven effect;
    auto driver = MakeDriver(effect, KeyFrameInterpolation_Spline, {{60, 3.0f, 1}});
    for (float t : {-1.0f, 0.0f, 1.0f, 1e9f}) EXPECT_EQ(EvaluateAt(*driver, t), 3.0f) << t;
}

// The searches against plain walks over the keys, on random sorted keys
// (neighbouring and equal ticks included) at random times and at the keys' own times.
TEST(KeyFrameDriver, BinarySearchesFindWhatAWalkInKeyOrderFinds) {
    ScopedTickRate rate(60.0f);
    // The fixed seed repeats the same sequence on every run, so a failing round and time from the
    // trace can be reproduced.
    std::mt19937 random(1234);
    // A gap of 0 gives keys that share a tick and a gap of 1 gives steps, the two cases where a
    // binary search most easily lands on the wrong key.
    std::uniform_int_distribution<int32_t> tickGap(0, 40);
    std::uniform_real_distribution<float> valueOf(-5.0f, 5.0f);
    fxDriven effect;
    for (int round = 0; round < 50; ++round) {
        Keys keys;
        // Starting anywhere from -500 to 500 puts keys on both sides of tick 0.
        int32_t tick = std::uniform_int_distribution<int32_t>(-500, 500)(random);
        const int count = std::uniform_int_distribution<int>(2, 40)(random);
        for (int k = 0; k < count; ++k) {
            tick += tickGap(random);
            keys.push_back({tick, valueOf(random), static_cast<uint32_t>(k)});
        }
        auto driver = MakeDriver(effect, KeyFrameInterpolation_Linear, keys);
        // Keys that share a tick must still count as ordered, or rounds with a gap of 0 would stop
        // here.
        ASSERT_TRUE(driver->AreKeysInTickOrder());
        const auto time = [](const KeyRecord& key) { return static_cast<float>(key.tick) / 60.0f; };

        std::vector<float> times;
        // The keys' own times go in as the very floats the walk compares with, so the equal case
        // is really hit and strict and non-strict comparisons are told apart.
        for (const KeyRecord& key : keys) times.push_back(time(key));
        // One extra second at both ends brings in times before the first key and after the last.
        std::uniform_real_distribution<float> timeOf(time(keys.front()) - 1.0f, time(keys.back()) + 1.0f);
        for (int k = 0; k < 40; ++k) times.push_back(timeOf(random));

        for (float t : times) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", t " << t);
            // These stay -1 where no key fits. For two keys on tick 10 and t = 10 / 60, `next` is
            // the first key after both, `previous` the last one before both, and `from` the first
            // of the pair.
            int next = -1, previous = -1, from = -1;
            for (size_t i = 0; i < keys.size(); ++i) {
                if (next < 0 && time(keys[i]) > t) next = static_cast<int>(i);
                if (time(keys[i]) < t) previous = static_cast<int>(i);
                if (from < 0 && time(keys[i]) >= t) from = static_cast<int>(i);
            }
            EXPECT_EQ(driver->FindNextKey(t), next);
            EXPECT_EQ(driver->FindPreviousKey(t), previous);
            // The range includes both ends, so a key exactly at t or at t + 0.1 counts.
            EXPECT_EQ(driver->HasKeyInRange(t, t + 0.1f), from >= 0 && time(keys[static_cast<size_t>(from)]) <= t + 0.1f);

            // The linear rule by hand, over the segment the walk found.
            float expected = keys.front().value;
            // The last key is tested first, so when all keys share one tick, that time gives the
            // last key's value. Otherwise a time equal to the first key's gives the first key's
            // value, even if a second key shares its tick.
            if (t >= time(keys.back()))
                expected = keys.back().value;
            else if (t > time(keys.front())) {
                // Here t lies after the first key and before the last, so `next` is at least 1 and
                // the index below it is valid.
                const KeyRecord& a = keys[static_cast<size_t>(next) - 1];
                const KeyRecord& b = keys[static_cast<size_t>(next)];
                // The result is compared exactly, so the order of operations matters: regrouping
                // them could round differently. Key a is not after t and key b is, so their ticks
                // differ and the divisor is not 0.
                const float l = (t - time(a)) / (static_cast<float>(b.tick - a.tick) / 60.0f);
                expected = b.tick - a.tick < 2 ? a.value : a.value + (b.value - a.value) * l;
            }
            EXPECT_EQ(EvaluateAt(*driver, t), expected);
        }
        for (const KeyRecord& key : keys) {
            if (key.tick < 0) continue; // a negative tick asks for the current one
            // Among keys on the same tick the lowest position is the one to be found.
            int first = -1;
            for (size_t i = 0; i < keys.size() && first < 0; ++i)
                if (keys[i].tick == key.tick) first = static_cast<int>(i);
            EXPECT_EQ(driver->FindKey(key.tick), first);
        }
        // The tick after the last key holds no key, but it can only be asked for when it is not
        // negative, since a negative one would mean the current tick.
        if (keys.back().tick >= 0) {
            EXPECT_EQ(driver->FindKey(keys.back().tick + 1), -1);
        }
    }
}

// Load keeps the order of the file, and the lookups then go by position in the list rather than by
// time. This test pins that behaviour for keys at 0, 2, 1 and 3 s.
TEST(KeyFrameDriver, KeysLoadedOutOfOrderStayInFileOrderAndUseTheFirstKeyAfterT) {
    ScopedTickRate rate(60.0f);
    fxDriven effect;
    auto driver = std::make_unique<KeyFrameDriver>(&effect, effect.Attribute("Value"));
    Json::Value json(Json::objectValue);
    json["_eInterpolation"] = KeyFrameInterpolation_Linear;
    for (const KeyRecord& key : Keys{{0, 0.0f, 1}, {120, 10.0f, 2}, {60, 1.0f, 3}, {180, 3.0f, 4}}) {
        Json::Value k;
        k["f"] = key.tick;
        k["v"] = key.value;
        k["i"] = key.id;
        json["_aKeys"].append(k);
    }
    driver->Load(json);
    EXPECT_EQ(TicksOf(*driver), (std::vector<int32_t>{0, 120, 60, 180}));
    EXPECT_FALSE(driver->AreKeysInTickOrder());

    // t = 1.5 s: the first key whose time exceeds it is key 1 (2 s); the segment runs from key 0.
    EXPECT_EQ(driver->FindNextKey(1.5f), 1);
    // From 0 at 0 s to 10 at 2 s: 10 x 1.5 / 2 = 7.5. The key at 1 s is passed over because it
    // comes later in the list.
    EXPECT_FLOAT_EQ(EvaluateAt(*driver, 1.5f), 7.5f);
    // t = 2.5 s: key 3 (3 s); the segment runs from key 2 (1 s).
    EXPECT_EQ(driver->FindNextKey(2.5f), 3);
    // From 1 at 1 s to 3 at 3 s: 1 + 2 x 0.75 = 2.5.
    EXPECT_FLOAT_EQ(EvaluateAt(*driver, 2.5f), 2.5f);
    // Key 2 at 1 s is the last in list order before 2.5 s, although key 1 at 2 s is nearer in
    // time.
    EXPECT_EQ(driver->FindPreviousKey(2.5f), 2);
    EXPECT_EQ(driver->FindKey(60), 2);
    EXPECT_TRUE(driver->HasKeyInRange(0.5f, 2.0f)); // key 1 at 2 s is the first at or after 0.5 s
    // Key 1 at 2 s is again the first at or after 0.5 s and lies beyond 1.5 s, so the answer is
    // false even though key 2 sits at 1 s.
    EXPECT_FALSE(driver->HasKeyInRange(0.5f, 1.5f));

    // A key operation sorts them.
    driver->SetKey(30);
    EXPECT_EQ(TicksOf(*driver), (std::vector<int32_t>{0, 30, 60, 120, 180}));
    EXPECT_TRUE(driver->AreKeysInTickOrder());
}

// A key stores a float whatever the attribute holds: the number 7 becomes 7.0, true becomes 1 and
// the label becomes 0.
TEST(KeyFrameDriver, SetKeyTakesTheAttributesValueAtATickOrTheCurrentOne) {
    ScopedTickRate rate(60.0f);
    struct Case {
        const char* attribute;
        float expected;
    };
    for (const Case& c : std::initializer_list<Case>{{"Value", 0.25f}, {"Count", 7.0f}, {"On", 1.0f}, {"Label", 0.0f}}) {
        SCOPED_TRACE(c.attribute);
        fxDriven effect;
        effect.on = true;
        auto driver = std::make_unique<KeyFrameDriver>(&effect, effect.Attribute(c.attribute));
        EXPECT_EQ(driver->SetKey(90), 0);
        effect.localTime = 0.5f; // tick 30
        // The current tick is 0.5 s x 60 = 30, which sorts before 90, so the new key is returned
        // at position 0 and the earlier one moves to 1.
        EXPECT_EQ(driver->SetKey(-1), 0);
        ASSERT_EQ(TicksOf(*driver), (std::vector<int32_t>{30, 90}));
        EXPECT_EQ(driver->GetKeys()[0].value, c.expected);
        EXPECT_EQ(driver->FindKey(-1), 0);
        EXPECT_TRUE(driver->HasKeyAt(90));
        EXPECT_FALSE(driver->HasKeyAt(60));
    }
}

// A tick holds one key after SetKey: the existing record is overwritten in place, keeping id 22,
// instead of a second key being added.
TEST(KeyFrameDriver, SetKeyOnAKeysTickKeepsItsIdAndReplacesItsValue) {
    ScopedTickRate rate(60.0f);
    fxDriven effect;
    auto driver = MakeDriver(effect, KeyFrameInterpolation_Linear, {{0, 1.0f, 11}, {60, 2.0f, 22}});
    effect.value = 9.0f;
    EXPECT_EQ(driver->SetKey(60), 1);
    ASSERT_EQ(driver->GetKeys().size(), 2u);
    EXPECT_EQ(driver->GetKeys()[1].id, 22u);
    EXPECT_EQ(driver->GetKeys()[1].value, 9.0f);
    // A new key gets an id of its own and its sorted place.
    EXPECT_EQ(driver->SetKey(30), 1);
    EXPECT_EQ(TicksOf(*driver), (std::vector<int32_t>{0, 30, 60}));
}

// Index 2 equals the key count and is the first one out of range. No tick rate is set because only
// ticks are compared.
TEST(KeyFrameDriver, RemoveKeyIgnoresIndicesOutsideTheKeys) {
    fxDriven effect;
    auto driver = MakeDriver(effect, KeyFrameInterpolation_Linear, {{0, 1.0f, 1}, {60, 2.0f, 2}});
    for (int index : {-1, 2, 100}) driver->RemoveKey(index);
    EXPECT_EQ(TicksOf(*driver), (std::vector<int32_t>{0, 60}));
    driver->RemoveKey(0);
    EXPECT_EQ(TicksOf(*driver), (std::vector<int32_t>{60}));
}

// MoveKey first drops another key on the target tick, then changes the moved one and sorts. The
// result is the position between those two steps: moving key 2 onto tick 0 drops key 0, so the
// moved key slips to 1 and 1 is returned, though it ends up at 0. The result is therefore not a
// valid handle to the key after the sort.
TEST(KeyFrameDriver, MoveKeyReplacesAKeyAtTheNewTickAndReturnsThePositionBeforeTheSort) {
    struct Case {
        const char* what;
        Keys keys;
        int index, tick;
        int expectedResult;
        std::vector<int32_t> expectedTicks;
        std::vector<float> expectedValues;
    };
    const Keys three = {{0, 1.0f, 1}, {60, 2.0f, 2}, {120, 3.0f, 3}};
    // With equal ids, the moved key and the one it replaces can only be told apart by position; a
    // search by id would hit the wrong key.
    const Keys sameIds = {{0, 1.0f, 0}, {60, 2.0f, 0}, {120, 3.0f, 0}}; // loaded without "i"
    for (const Case& c : std::initializer_list<Case>{
             {"to a free tick, past another", three, 0, 90, 0, {60, 90, 120}, {2, 5, 3}},
             {"onto its own tick", three, 1, 60, 1, {0, 60, 120}, {1, 5, 3}},
             {"onto a later key", three, 0, 120, 0, {60, 120}, {2, 5}},
             {"onto an earlier key", three, 2, 0, 1, {0, 60}, {5, 2}},
             {"same ids: onto a later key", sameIds, 1, 120, 1, {0, 120}, {1, 5}},
             {"same ids: onto an earlier key", sameIds, 2, 0, 1, {0, 60}, {5, 2}},
         }) {
        SCOPED_TRACE(c.what);
        fxDriven effect;
        auto driver = MakeDriver(effect, KeyFrameInterpolation_Linear, c.keys);
        EXPECT_EQ(driver->MoveKey(c.index, c.tick, 5.0f), c.expectedResult);
        EXPECT_EQ(TicksOf(*driver), c.expectedTicks);
        std::vector<float> values;
        for (const KeyRecord& key : driver->GetKeys()) values.push_back(key.value);
        EXPECT_EQ(values, c.expectedValues);
    }
}

TEST(KeyFrameDriver, MoveKeyOfAnIndexOutsideTheKeysChangesNothing) {
    fxDriven effect;
    auto driver = MakeDriver(effect, KeyFrameInterpolation_Linear, {{0, 1.0f, 1}, {60, 2.0f, 2}});
    // The target tick 0 is occupied, so a call that dropped the key there before checking the
    // index would show up in the checks below.
    for (int index : {-1, 2, 1000}) EXPECT_EQ(driver->MoveKey(index, 0, 5.0f), -1) << index;
    EXPECT_EQ(TicksOf(*driver), (std::vector<int32_t>{0, 60}));
    EXPECT_EQ(driver->GetKeys()[0].value, 1.0f);
}

// 1e9 s x 60 is 6e10 ticks, far above the 32-bit limit of about 2.1e9. Such a time has no tick, so
// -1 is returned and no key is added at a clamped or wrapped one.
TEST(KeyFrameDriver, ACurrentTickBeyond32BitsAddsAndFindsNothing) {
    ScopedTickRate rate(60.0f);
    for (float localTime : {1e9f, -1e9f, std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(localTime);
        fxDriven effect;
        auto driver = MakeDriver(effect, KeyFrameInterpolation_Linear, {{0, 1.0f, 1}});
        effect.localTime = localTime;
        EXPECT_EQ(driver->SetKey(-1), -1);
        EXPECT_EQ(driver->FindKey(-1), -1);
        EXPECT_FALSE(driver->HasKeyAt(-1));
        EXPECT_EQ(driver->GetKeys().size(), 1u);
    }
}

TEST(KeyFrameDriver, FaultsOfFileValuesGiveSoundResults) {
    ScopedTickRate rate(60.0f);
    fxDriven effect;
    float value = 0.0f;

    // Keys over 2^31 ticks apart stay one segment.
    auto far = MakeDriver(effect, KeyFrameInterpolation_Linear, {{-2000000000, 0.0f, 1}, {2000000000, 1.0f, 2}});
    EXPECT_NEAR(EvaluateAt(*far, 0.0f), 0.5f, 1e-3f);

    // A time that is not a number gives no value inside the keys' span.
    auto two = MakeDriver(effect, KeyFrameInterpolation_Linear, {{0, 0.0f, 1}, {60, 1.0f, 2}});
    // Comparisons with NaN are false, so it is neither before the first key nor after the last and
    // needs handling of its own.
    EXPECT_FALSE(two->Evaluate(std::numeric_limits<float>::quiet_NaN(), value));
    EXPECT_EQ(two->FindNextKey(std::numeric_limits<float>::quiet_NaN()), -1);

    // Easing powers below -0.2 reach the next value at once instead of NaN.
    for (int32_t mode : {KeyFrameInterpolation_EasyIn, KeyFrameInterpolation_EasyOut, KeyFrameInterpolation_EasyInOut}) {
        auto easing = MakeDriver(effect, mode, {{0, 0.0f, 1}, {60, 1.0f, 2}}, -0.5f);
        for (float t : {0.1f, 0.5f, 0.9f}) EXPECT_FALSE(std::isnan(EvaluateAt(*easing, t))) << mode << " " << t;
    }
    // The exponent is 10 x -0.5 + 2 = -3, so 0.5^-3 = 8 and the root would be taken of 1 - 8 = -7.
    auto easeIn = MakeDriver(effect, KeyFrameInterpolation_EasyIn, {{0, 0.0f, 1}, {60, 1.0f, 2}}, -0.5f);
    EXPECT_EQ(EvaluateAt(*easeIn, 0.5f), 1.0f);
}

TEST(KeyFrameDriver, SavesAndLoadsItsKeysModeAndParameters) {
    fxDriven effect;
    // The second id is above the signed 32-bit maximum, so it survives only if it is written and
    // read as unsigned.
    auto driver = MakeDriver(effect, KeyFrameInterpolation_Bounce, {{0, 1.5f, 7}, {60, -2.0f, 4000000000u}},
                                       0.3f, 0.25f);
    Json::Value saved;
    driver->Save(saved);
    ASSERT_TRUE(saved["_aKeys"].isArray());
    EXPECT_EQ(saved["_aKeys"][1]["i"].asUInt(), 4000000000u);

    // A fresh driver starts without these keys and settings, so whatever matches below came
    // through the JSON.
    KeyFrameDriver loaded(&effect, effect.Attribute("Value"));
    loaded.Load(saved);
    EXPECT_EQ(loaded._eInterpolation, KeyFrameInterpolation_Bounce);
    EXPECT_EQ(loaded._fParams[0], 0.3f);
    EXPECT_EQ(loaded._fParams[1], 0.25f);
    ASSERT_EQ(loaded.GetKeys().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(loaded.GetKeys()[i].tick, driver->GetKeys()[i].tick);
        EXPECT_EQ(loaded.GetKeys()[i].value, driver->GetKeys()[i].value);
        EXPECT_EQ(loaded.GetKeys()[i].id, driver->GetKeys()[i].id);
    }
}

// Both ids give the same class and runtime type, yet the saved type is the id that was asked for,
// so saving does not turn 257 into 1. A new driver starts in spline mode.
TEST(KeyFrameDriver, TheFactoryMakesOneForIds1And257) {
    fxDriven effect;
    for (int32_t type : {1, 257}) {
        std::unique_ptr<NoneDriver> driver = DriverFactory::Create(&effect, type, effect.Attribute("Value"));
        ASSERT_NE(dynamic_cast<KeyFrameDriver*>(driver.get()), nullptr) << type;
        EXPECT_EQ(driver->runtimeType, DriverType_KeyFrame);
        Json::Value saved;
        driver->Save(saved);
        EXPECT_EQ(saved["_eType"].asInt(), type);
        EXPECT_EQ(saved["_eInterpolation"].asInt(), KeyFrameInterpolation_Spline);
        EXPECT_FALSE(saved.isMember("_aKeys")); // an empty key list is left out
    }
}
