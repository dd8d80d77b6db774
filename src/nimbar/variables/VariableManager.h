#pragma once
// Named variables shared between effects, configured by "VariableConfig.json".
//
//   VariableManager::variables.push_back(&palette);   // the registration callback
//   InstallTextureVariables();                        // start-up: textures find them by name
//   int32_t element = -1;
//   VariableItem* v = VariableManager::FindElement("Palette.fog", element);
#include <cstdint>
#include <string>
#include <vector>

class VariableItem;

namespace VariableManager {

// Every variable, in creation order; not owned (variables live as long as the process).
extern std::vector<VariableItem*> variables;

// Applies the configuration file; false when it could not be read.
bool LoadConfig();
// The first variable with an element of that name (prefixed form allowed),
// marking the element used; null and element -1 when none has one.
VariableItem* FindElement(const std::string& name, int32_t& element);

} // namespace VariableManager

// Hands the variable lookup down to the textures (a lower layer).
void InstallTextureVariables();
