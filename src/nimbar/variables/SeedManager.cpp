#include "nimbar/variables/SeedManager.h"

#include "nimbar/core/FileSystem.h"

bool driversDirty = false;

namespace SeedManager {

bool LoadConfig() {
    // No seed exists yet; the read still counts for the loader bar.
    int length = 0;
    return FileSystem::Get().ReadFile("SeedConfig.json", length) != nullptr;
}

} // namespace SeedManager
