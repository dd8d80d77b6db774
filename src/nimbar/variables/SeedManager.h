#pragma once
// The seed list and its start-up configuration file "SeedConfig.json".
// Variable lookups search the seeds' variables before the plain variables
// (VariableManager.h).
//
//   SeedManager::Add(std::move(seed));   // registration
//   SeedManager::LoadConfig();           // start-up, after VariableManager::LoadConfig
//   Seed* s = SeedManager::FindSeed("Mood_Seed");
//   SeedManager::Clear();                // shutdown
//
// "SeedConfig.json": an array of {"Name": seed name, "Default": integer,
// "Lock": boolean, and the keys of the seed variable's class}. Main thread only.
#include "nimbar/variables/Seed.h"

#include <json/value.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class VariableItem;

// Raised by a seed configuration and by the float and colour panels: every
// running effect applies its drivers in the frame. The main loop clears it
// after each frame's drawing.
extern bool driversDirty;

namespace SeedManager {

// Appends a seed to the list, which owns it; returns it.
Seed* Add(std::unique_ptr<Seed> seed);
// Empties the list (shutdown, and tests that start afresh).
void Clear();
const std::vector<std::unique_ptr<Seed>>& GetSeeds();

// The first seed whose variable's name is exactly `name`; null when none.
Seed* FindSeed(const std::string& name);
// The first seed whose variable has a component of that name
// (VariableItem::FindComponent); null and component -1 when none.
Seed* FindSeedComponent(const std::string& name, int32_t& component);

// Applies the file; false, changing nothing, when it is missing or empty.
// Then, for every seed: driversDirty raised, pending cleared, the value
// (plus the offset variable's integer when its reference equals value -
// default) set, and the change callback called with it.
bool LoadConfig();
// For each entry naming a seed (others are skipped silently): a log line,
// its default, value = base + default, its lock, then the seed variable's keys.
void ApplyConfig(const Json::Value& document);

// A tree of the seeds with their variables' components; true when one was
// picked, which then becomes the selection.
bool DrawPicker(const char* label, Seed*& selectedSeed, int32_t& selectedComponent);

} // namespace SeedManager
