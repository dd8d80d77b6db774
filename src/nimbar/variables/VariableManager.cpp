/*
 * Owns the listed variables and finds variables, elements and components by name. Element and
 * component lookups share one search, seeds before the list, and mark what they find as used;
 * FindVariable marks nothing. The configuration reaches a variable through FindVariable and its
 * LoadJson. Textures and shader programs come in through two small adapters over the same lookups.
 */
#include "nimbar/variables/VariableManager.h"

#include "nimbar/core/Log.h"
#include "nimbar/render/texture/Texture.h"
#include "nimbar/render/shader/ShaderVariable.h"
#include "nimbar/variables/ConfigFile.h"
#include "nimbar/variables/SeedManager.h"
#include "nimbar/variables/VariableItem.h"
#include "nimbar/variables/VariableTextureBuf.h"

#include <cmath>

namespace {

std::vector<std::unique_ptr<VariableItem>>& Variables() {
    // Built on first use, so a variable can be added at any point of start-up. Holding unique_ptr
    // keeps each variable's address stable while the vector grows.
    static std::vector<std::unique_ptr<VariableItem>> variables;
    return variables;
}

// The seeds' variables, then the listed ones: the first for which `found`
// gives an index other than -1, with that index; null and -1 when none does.
template <class Found>
VariableItem* FindFirst(int32_t& index, Found found) {
    for (const std::unique_ptr<Seed>& seed : SeedManager::GetSeeds()) {
        if (!seed->variable) continue;
        index = found(*seed->variable);
        // Only -1 means a miss. "V[-2]" yields -2, which counts as found and which GetTexture
        // later reads as the complement, element 1.
        if (index != -1) return seed->variable;
    }
    for (const std::unique_ptr<VariableItem>& variable : Variables()) {
        index = found(*variable);
        if (index != -1) return variable.get();
    }
    // With nothing to search, index would still hold the caller's old value.
    index = -1;
    return nullptr;
}

// Converts the result to its TextureVariable base, giving the function the form the texture lookup
// takes.
TextureVariable* FindTextureVariable(const std::string& name, int32_t& element) {
    return VariableManager::FindElement(name, element);
}

} // namespace

namespace VariableManager {

// The variable must not be null, since the lookups dereference every entry. The returned pointer
// is valid until Clear.
VariableItem* Add(std::unique_ptr<VariableItem> variable) {
    std::vector<std::unique_ptr<VariableItem>>& variables = Variables();
    variables.push_back(std::move(variable));
    return variables.back().get();
}

void Clear() { Variables().clear(); }

const std::vector<std::unique_ptr<VariableItem>>& GetVariables() { return Variables(); }

VariableItem* FindVariable(const std::string& name) {
    // A seed of this name ends the search even if its variable is null.
    if (Seed* seed = SeedManager::FindSeed(name)) return seed->variable;
    for (const std::unique_ptr<VariableItem>& variable : Variables())
        if (variable->name == name) return variable.get();
    return nullptr;
}

VariableItem* FindElement(const std::string& name, int32_t& element) {
    VariableItem* variable = FindFirst(element, [&](VariableItem& v) { return v.FindElement(name, true); });
    if (variable) variable->MarkUsed(element);
    return variable;
}

// Reading has a side effect: the lookup marks the element used, so a later save includes it. NaN
// and infinity come back as 0.
float GetElementFloat(const std::string& name) {
    int32_t element = -1;
    VariableItem* variable = FindElement(name, element);
    const float value = variable ? variable->GetFloat(element) : 0.0f;
    return std::isfinite(value) ? value : 0.0f;
}

VariableItem* FindComponent(const std::string& name, int32_t& component) {
    VariableItem* variable = FindFirst(component, [&](VariableItem& v) { return v.FindComponent(name); });
    // The mask counts elements, not components: component 4 of a colour marks element 4 / 3 = 1.
    if (variable) variable->MarkUsed(component / variable->componentsPerElement);
    return variable;
}

VariableTextureBuf* CreateTextureBuf(const char* name, int width, int height) {
    auto buffer = std::make_unique<VariableTextureBuf>(name, width, height);
    // Taken before the move, which leaves buffer empty.
    VariableTextureBuf* created = buffer.get();
    Add(std::move(buffer));
    return created;
}

bool LoadConfig() {
    Json::Value document;
    if (!ReadConfigFile("VariableConfig.json", document)) return false;
    ApplyConfig(document);
    return true;
}

void ApplyConfig(const Json::Value& document) {
    ForEachConfigEntry(document, [](const std::string& name, const Json::Value& entry) {
        // Needs the variable's exact name and also reaches seeds' variables; marking elements used
        // is left to LoadJson.
        VariableItem* variable = FindVariable(name);
        if (!variable) return;
        Log::Get().Print("[VariableManager] Load %s\n", name.c_str());
        variable->LoadJson(entry);
    });
}

} // namespace VariableManager

namespace {

ShaderVariable* FindShaderVariable(const char* name, int32_t& component) {
    return VariableManager::FindComponent(name, component);
}

} // namespace

// Installs functions, not results: each call searches the current list, so variables added later
// are found too.
void InstallTextureVariables() {
    Texture::SetVariableLookup({&FindTextureVariable});
    ShaderVariableLookup::Install({&FindShaderVariable});
}
