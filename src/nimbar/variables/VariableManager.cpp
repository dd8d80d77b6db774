#include "nimbar/variables/VariableManager.h"

#include "nimbar/core/FileSystem.h"
#include "nimbar/render/texture/Texture.h"
#include "nimbar/variables/VariableItem.h"

namespace VariableManager {

std::vector<VariableItem*> variables;

bool LoadConfig() {
    // No variable exists yet; the read still counts for the loader bar.
    int length = 0;
    return FileSystem::Get().ReadFile("VariableConfig.json", length) != nullptr;
}

VariableItem* FindElement(const std::string& name, int32_t& element) {
    for (VariableItem* variable : variables) {
        element = variable->FindElement(name, true);
        if (element == -1) continue;
        variable->usedMask |= 1u << (static_cast<uint32_t>(element) % 32u);
        return variable;
    }
    element = -1;
    return nullptr;
}

} // namespace VariableManager

namespace {
TextureVariable* FindTextureVariable(const std::string& name, int32_t& element) {
    return VariableManager::FindElement(name, element);
}
} // namespace

void InstallTextureVariables() { Texture::SetVariableLookup({&FindTextureVariable}); }
