#pragma once
// A named integer that selects variations: effects and shaders read its
// variable, the seed drivers turn its value into attribute values. Its name
// is its variable's name. Seeds are registered with SeedManager::Add; the
// engine registers none itself.
//
//   auto seed = std::make_unique<Seed>();
//   seed->variable = palette;           // not owned: it must outlive the seed list
//   seed->changeCallback = &OnPalette;  // called by SeedManager::LoadConfig with the new value
//   SeedManager::Add(std::move(seed));
#include <cstdint>

class VariableItem;

using SeedChangeCallback = void (*)(VariableItem* variable, int32_t value);

class Seed {
public:
    virtual ~Seed() = default;

    // Stores the seed's current value.
    virtual void SetValue(int32_t newValue) { value = newValue; }

    VariableItem* variable = nullptr;            // names the seed; not owned
    SeedChangeCallback changeCallback = nullptr; // or null
    int32_t value = 0;                           // the current value
    int32_t defaultValue = 0;                    // "Default" of the configuration
    int32_t base = 0;                            // added to the default
    bool locked = false;                         // "Lock" of the configuration
    bool pending = false;                        // cleared by SeedManager::LoadConfig
    uint32_t offsetReference = 0;                // compared with value - default
    VariableItem* offsetVariable = nullptr;      // supplies an integer offset, or null; not owned
    int32_t offsetElement = 0;                   // index into its integer values
};
