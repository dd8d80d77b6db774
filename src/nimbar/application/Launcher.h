#pragma once
// The launcher: composes the command line that start-up reads.
//
// For now it shows no window and hands the process command line back
// unchanged; start-up always calls Run, as it will with the launcher window.
#include <string>

struct AppSettings;

namespace Launcher {

// True when the demo should start; `commandLine` then holds the composed line.
bool Run(const AppSettings& settings, std::string& commandLine, int width, int height);

// Size options of `line`: returns the preset number 1..7 (the preset latest in
// the list wins), 6 with 1920 x 1080 when "-size" is absent, and 0 for the free
// form "-size<W>x<H>" (or when no "x" lies inside it: then 1920 x 1080 stay).
// Free-form numbers saturate at the int range.
int ParseSizeOption(const std::string& line, int& width, int& height);

// Ratio options of `line`: 1..4 for 16/10, 16/9, 21/9, 4/3 (latest wins), 0 and
// a ratio of 0 when none is present.
int ParseRatioOption(const std::string& line, float& ratio);

} // namespace Launcher
