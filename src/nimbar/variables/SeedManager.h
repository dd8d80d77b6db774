#pragma once
// Named seed sets that seed drivers read, configured by "SeedConfig.json".

// Raised by a configuration load: every running effect applies its drivers in
// the next frame. The main loop clears it after each frame's drawing.
extern bool driversDirty;

namespace SeedManager {
// Applies the configuration file; false when it could not be read.
bool LoadConfig();
} // namespace SeedManager
