#pragma once
// One frame of the launcher's widgets, drawn into the current Dear ImGui
// frame (between NewFrame and Render) by whoever owns the context: the
// launcher's window, or a test without one.
//
//   Launcher::FrameState state{Launcher::ReadChoices(workingLine), processArguments, processArguments};
//   while (...) { NewFrame ...; if (Launcher::DrawFrame(state, settings, width)) started = true; ... Render ...; }
//   // state.composedLine is the line the last frame composed
#include "nimbar/application/LauncherChoices.h"

#include <string>

struct AppSettings;

namespace Launcher {

// The window all launcher widgets live in, and the labels of the widgets a
// viewer (or a test) reaches.
inline constexpr const char* kWindowName = "Veltrions Launcher";
inline constexpr const char* kStartLabel = " \n      START DEMO      \n ";

struct FrameState {
    Choices choices;
    std::string processCommandLine; // handed to the settings' onDemoOptions
    std::string composedLine;       // replaced by every frame
};

// The launcher window over the main viewport's work area, with the render
// options, the demo options of the settings' onDemoOptions (called once per
// frame inside them, its text appended to the composed line), the composed
// line and "START DEMO". `launcherWidth` sizes the size list. True in the
// frame "START DEMO" was pressed.
bool DrawFrame(FrameState& state, const AppSettings& settings, int launcherWidth);

} // namespace Launcher
