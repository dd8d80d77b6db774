#pragma once
// The launcher: a small window shown at every start, before the main window,
// where the viewer picks full screen, vertical sync, render size and a forced
// ratio and presses "START DEMO". It composes the command line that start-up
// reads and remembers it in "LauncherConfig.json" for the next start.
//
//   std::string line = platform::GetProcessArguments();
//   if (!Launcher::Run(settings, line, 500, 256)) std::exit(1);   // closed
//   // line: " -win -size1280x720 -nosync"
//
// Its window, GL context and Dear ImGui context exist only inside Run; GLFW
// must be initialised, with the window hints of the main window set.
// The choices and the widgets are in LauncherChoices.h and LauncherFrame.h.
#include "nimbar/application/LauncherChoices.h"

#include <string>

struct AppSettings;

namespace Launcher {

// Shows the launcher in a fixed window of width x height pixels. Its initial
// choices come from the stored line followed by `commandLine` (the process's
// arguments). On return `commandLine` holds the composed line, which is saved
// either way. True when "START DEMO" was pressed; false when the window was
// closed or could not be set up (logged).
bool Run(const AppSettings& settings, std::string& commandLine, int width, int height);

// Tests that start the application in their own process: every later Run
// shows nothing and returns true with `line` as the composed line (the store
// is left alone), until ResetComposedLine.
void HandInComposedLine(const std::string& line);
void ResetComposedLine();

} // namespace Launcher
