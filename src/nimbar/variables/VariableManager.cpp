#include "nimbar/variables/VariableManager.h"

#include "nimbar/core/FileSystem.h"

namespace VariableManager {

bool LoadConfig() {
    // No variable exists yet; the read still counts for the loader bar.
    int length = 0;
    return FileSystem::Get().ReadFile("VariableConfig.json", length) != nullptr;
}

} // namespace VariableManager
