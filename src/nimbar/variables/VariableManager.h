#pragma once
// Named variables shared between effects, configured by "VariableConfig.json".
namespace VariableManager {
// Applies the configuration file; false when it could not be read.
bool LoadConfig();
} // namespace VariableManager
