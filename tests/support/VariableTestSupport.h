#pragma once
// Tests that register variables or seeds start and end with empty lists, so
// no test sees another's. Drivers keep plain pointers to variables and seeds:
// a test makes its drivers after the lists it uses.
//
//   TEST(VariableManager, ...) {
//       FreshVariableLists lists;
//       VariableManager::Add(std::make_unique<VariableFloat>("V", "a|b"));
#include "nimbar/variables/SeedManager.h"
#include "nimbar/variables/VariableManager.h"

class FreshVariableLists {
public:
    FreshVariableLists() { ClearBoth(); }
    ~FreshVariableLists() { ClearBoth(); }
    FreshVariableLists(const FreshVariableLists&) = delete;
    FreshVariableLists& operator=(const FreshVariableLists&) = delete;

private:
    static void ClearBoth() {
        SeedManager::Clear(); // seeds point at variables
        VariableManager::Clear();
        driversDirty = false;
    }
};
