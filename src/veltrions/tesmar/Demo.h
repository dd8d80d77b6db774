#pragma once
// The production "Veltrions - Tesmar": who it is and how it runs.
#include "nimbar/application/AppSettings.h"

class FxRegistry;

namespace tesmar {

// The engine's defaults, then the production's values.
void FillSettings(AppSettings& settings);

// Start-up, the main loop, then the teardown of what the application leaves
// (the "Default" render buffer, the framebuffer pool, the window, GLFW).
// Returns the exit code: 0 after a normal end, 1 when the timeline file could
// not be read.
int RunDemo(const AppSettings& settings);

} // namespace tesmar

// Registers the production's effect classes, variables and texture variables.
void RegisterDemoContent(FxRegistry& registry);
