#pragma once
// The process command line as one string: program path first, arguments
// joined by single blanks (what Windows' GetCommandLineA gives), and the part
// of it where the arguments begin.
//
//   std::string options = platform::GetProcessArguments(); // "-win -size640x480"
//
// Options are read from the arguments only: the program path may hold any
// text (a folder named "demo-size800x600" is no size option).
// Tests replace the whole line with OverrideProcessCommandLine.
#include <cstddef>
#include <string>

namespace platform {

std::string GetProcessCommandLine();

// The arguments of the process command line, without the program path.
std::string GetProcessArguments();

// Where the arguments of a whole command line begin: after the program path,
// which is quoted ("C:\My Demos\tesmar.exe") or runs to the first blank, and
// the blanks after it. The line's length when there are no arguments.
size_t FindArgumentsBegin(const std::string& commandLine);

// Tests: every later GetProcessCommandLine returns `line` until Reset.
void OverrideProcessCommandLine(const std::string& line);
void ResetProcessCommandLine();

} // namespace platform
