#pragma once
// The variable list: lookups by name (the seeds' variables first, then the
// listed ones in creation order), the texture-buffer variables, and the
// start-up configuration file "VariableConfig.json".
//
//   VariableManager::Add(std::make_unique<VariableFloat>("Mesh_Var", "a|b"));  // registration
//   InstallTextureVariables();              // start-up: textures find variables by name
//   VariableManager::LoadConfig();          // start-up, after the registration callback
//   int32_t element = -1;
//   VariableItem* v = VariableManager::FindElement("Mesh_Var.b", element);     // marks b used
//   VariableManager::Clear();               // shutdown, while the GL context exists
//
// "VariableConfig.json": an array of {"Name": variable name, and the keys of
// that variable's class}. Drivers and textures keep plain pointers to
// variables: the list must outlive them. Main thread only.
#include <json/value.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class VariableItem;
class VariableTextureBuf;

namespace VariableManager {

// Appends a variable to the list, which owns it; returns it.
VariableItem* Add(std::unique_ptr<VariableItem> variable);
// Empties the list (shutdown, and tests that start afresh).
void Clear();
const std::vector<std::unique_ptr<VariableItem>>& GetVariables();

// The seed's variable of that exact name, else the first listed variable of it; null when none.
VariableItem* FindVariable(const std::string& name);
// The first seed variable, then listed variable, with an element of that name
// (VariableItem::FindElement, prefixed form), marking the element used; null
// and element -1 when none has one.
VariableItem* FindElement(const std::string& name, int32_t& element);
// FindElement's element read with VariableItem::GetFloat; 0 when none has
// the element or its value is not finite.
float GetElementFloat(const std::string& name);
// The same with VariableItem::FindComponent, marking the component's element used.
VariableItem* FindComponent(const std::string& name, int32_t& component);
// A new texture-buffer variable, appended to the list.
VariableTextureBuf* CreateTextureBuf(const char* name, int width, int height);

// Applies the file; false, changing nothing, when it is missing or empty.
bool LoadConfig();
// For each entry naming a variable (others are skipped silently): the log
// line "[VariableManager] Load <name>", then the variable's LoadJson.
void ApplyConfig(const Json::Value& document);

// A tree of the float-valued variables and their elements; true when an
// element was picked, which then becomes the selection.
bool DrawPicker(const char* label, VariableItem*& selectedVariable, int32_t& selectedElement);

} // namespace VariableManager

// Hands the variable lookups down to the textures and the shader programs (lower layers).
void InstallTextureVariables();
