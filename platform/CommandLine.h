#pragma once
// The process command line as one string: program path first, arguments
// joined by single blanks (what Windows' GetCommandLineA gives).
//
//   std::string line = platform::GetProcessCommandLine();
//
// Tests replace it with OverrideProcessCommandLine.
#include <string>

namespace platform {

std::string GetProcessCommandLine();

// Tests: every later GetProcessCommandLine returns `line` until Reset.
void OverrideProcessCommandLine(const std::string& line);
void ResetProcessCommandLine();

} // namespace platform
