/*
 * Checks how SeedManager finds seeds, applies configuration entries and settles seeds after a
 * load. ApplyConfig takes JSON written in the test, which shows the effect of single entries;
 * LoadConfig reads the archive's file and then settles the registered seeds. RecordingSeed and
 * RecordCall note what that settling hands out. Each test makes its FreshVariableLists first,
 * because the manager's lists are shared by the whole process.
 */
#include "nimbar/variables/SeedManager.h"

#include "nimbar/core/Log.h"
#include "nimbar/variables/VariableFloat.h"
#include "support/CountOf.h"
#include "support/ParseOrFail.h"
#include "support/VariableTestSupport.h"

#include <json/value.h>

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

// Records every value it is given.
class RecordingSeed : public Seed {
public:
    // The base class still does its work; the list then shows how often a value was set as well as
    // which one.
    void SetValue(int32_t newValue) override {
        Seed::SetValue(newValue);
        given.push_back(newValue);
    }
    std::vector<int32_t> given;
};

// A variable with integer values, the only source of a seed offset.
class IntVariable : public VariableFloat {
public:
    // intValues refers to this object's own array, so a copy would still refer to the first
    // object's. The offset is element 1, which is why tests set offsetElement to 1; element 0
    // holds 0.
    explicit IntVariable(int32_t offset) : VariableFloat("Offsets", "=2"), ints{0, offset} { intValues = ints; }
    int32_t ints[2];
};

struct CallbackCall {
    VariableItem* variable = nullptr;
    int32_t value = 0;
    int calls = 0;
};
// RecordCall is a free function without state of its own, so it writes here; a test resets this
// before the load it watches.
CallbackCall lastCall;
void RecordCall(VariableItem* variable, int32_t value) {
    lastCall.variable = variable;
    lastCall.value = value;
    ++lastCall.calls;
}

// The manager takes ownership, so the reference holds only until the seed list is cleared. The
// cast is valid because the seed just added is a RecordingSeed.
RecordingSeed& AddRecordingSeed(VariableItem& variable) {
    auto seed = std::make_unique<RecordingSeed>();
    seed->variable = &variable;
    return static_cast<RecordingSeed&>(*SeedManager::Add(std::move(seed)));
}

} // namespace

TEST(SeedManager, WithNoSeedLoadsTheFileAndChangesNothing) {
    FreshVariableLists lists;
    Log::Get().Clear();
    EXPECT_TRUE(SeedManager::LoadConfig());
    EXPECT_EQ(Log::Get().GetText(), "");
    EXPECT_FALSE(driversDirty);
    // Set by hand to show the other half: without seeds a load neither raises the flag nor lowers
    // it.
    driversDirty = true;
    EXPECT_TRUE(SeedManager::LoadConfig());
    EXPECT_TRUE(driversDirty);

    // Starts at 5, so the -1 below must have been written by the failed lookup.
    int32_t component = 5;
    EXPECT_EQ(SeedManager::FindSeed("Mood"), nullptr);
    EXPECT_EQ(SeedManager::FindSeedComponent("Mood", component), nullptr);
    EXPECT_EQ(component, -1);
}

TEST(SeedManager, FindsSeedsByTheirVariablesNameOrComponent) {
    FreshVariableLists lists;
    VariableFloat mood("Mood", "calm|wild");
    VariableFloat other("Other", "");
    Seed& first = AddRecordingSeed(mood);
    AddRecordingSeed(other);
    EXPECT_EQ(SeedManager::FindSeed("Mood"), &first);
    // FindSeed takes the variable's bare name; "name.element" is for FindSeedComponent, which also
    // gives the element's index (wild is the second, so 1).
    EXPECT_EQ(SeedManager::FindSeed("Mood.calm"), nullptr);
    int32_t component = -1;
    EXPECT_EQ(SeedManager::FindSeedComponent("Mood.wild", component), &first);
    EXPECT_EQ(component, 1);
    EXPECT_EQ(SeedManager::FindSeedComponent("Mood.none", component), nullptr);
    EXPECT_EQ(component, -1);
}

TEST(SeedManager, AnEntrySetsDefaultLockValueAndTheVariablesKeys) {
    FreshVariableLists lists;
    VariableFloat mood("Mood", "calm|wild");
    RecordingSeed& seed = AddRecordingSeed(mood);
    seed.base = 10;
    seed.locked = true;
    Log::Get().Clear();
    SeedManager::ApplyConfig(ParseOrFail(R"([{"Name": "Nobody", "Default": 99},
                                       {"Name": "Mood", "Default": 3, "Floats": [{"name": "wild", "val": 0.5}]}])"));
    EXPECT_EQ(seed.defaultValue, 3);
    // The value is base + default: 10 + 3 = 13. The second entry below has no usable default, so
    // it gives 10 + 0.
    EXPECT_EQ(seed.value, 13);
    EXPECT_FALSE(seed.locked); // absent: false
    EXPECT_EQ(mood.values[1], 0.5f);
    EXPECT_EQ(CountOf(Log::Get().GetText(), "[SeedManager] Load Mood\n"), 1);
    // Just one load line in all: the entry for "Nobody" matched no seed and logged nothing.
    EXPECT_EQ(CountOf(Log::Get().GetText(), "[SeedManager] Load"), 1);

    SeedManager::ApplyConfig(ParseOrFail(R"([{"Name": "Mood", "Lock": true, "Default": "3"}])"));
    EXPECT_TRUE(seed.locked);
    EXPECT_EQ(seed.defaultValue, 0); // not an integer: absent
    EXPECT_EQ(seed.value, 10);
}

TEST(SeedManager, LoadingSettlesEverySeedAndCallsItsCallback) {
    FreshVariableLists lists;
    VariableFloat mood("Mood", "calm|wild");
    IntVariable offsets(5);
    RecordingSeed& seed = AddRecordingSeed(mood);
    seed.pending = true;
    seed.value = 7;
    seed.defaultValue = 4;
    // 7 - 4 = 3 equals the reference, so loading adds element 1 of the offsets: 7 + 5 = 12.
    seed.offsetReference = 3; // = value - default: the offset applies
    seed.offsetVariable = &offsets;
    seed.offsetElement = 1;
    seed.changeCallback = &RecordCall;
    lastCall = {};

    EXPECT_TRUE(SeedManager::LoadConfig()); // the archive's file names no seed
    EXPECT_TRUE(driversDirty);
    EXPECT_FALSE(seed.pending);
    EXPECT_EQ(seed.given, (std::vector<int32_t>{12}));
    EXPECT_EQ(lastCall.variable, &mood);
    EXPECT_EQ(lastCall.value, 12);

    // A reference that differs from value - default leaves the offset out.
    seed.given.clear();
    // Now 7 - 4 = 3 differs from 0, so the seed is given its plain 7. The callback still runs,
    // which makes two calls over the two loads.
    seed.offsetReference = 0;
    seed.value = 7;
    SeedManager::LoadConfig();
    EXPECT_EQ(seed.given, (std::vector<int32_t>{7}));
    EXPECT_EQ(lastCall.calls, 2);
}

TEST(SeedManager, ValuesFromTheFileWrapIn32Bits) {
    FreshVariableLists lists;
    VariableFloat mood("Mood", "");
    IntVariable offsets(INT_MAX);
    RecordingSeed& seed = AddRecordingSeed(mood);
    seed.base = INT_MAX;
    SeedManager::ApplyConfig(ParseOrFail(R"([{"Name": "Mood", "Default": 2}])"));
    // INT_MAX + 2 passes the top of the range by two and wraps to INT_MIN + 1.
    EXPECT_EQ(seed.value, INT_MIN + 1);

    seed.offsetVariable = &offsets;
    seed.offsetElement = 1;
    // INT_MIN + 1 less the default 2 wraps round to INT_MAX, so this reference matches and the
    // offset applies. The sum INT_MIN + 1 + INT_MAX is 0.
    seed.offsetReference = static_cast<uint32_t>(INT_MAX); // value - default, wrapped
    SeedManager::LoadConfig();
    EXPECT_EQ(seed.given.back(), INT_MIN + 1 + INT_MAX);
}
