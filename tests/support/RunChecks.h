#pragma once
// Checks of a whole production run made in the test process: the lines of
// its log that a clean run never writes, and the process's resident size.
//
//   EXPECT_TRUE(ProblemLines(Log::Get().GetText()).empty()) << ...;
//   const double before = ResidentMegabytes();
#include <string>
#include <vector>

// The log's lines that tell of a shader stage that did not compile, a program
// that did not link, or a file that was not there (or could not be read).
std::vector<std::string> ProblemLines(const std::string& log);

// The lines joined, one a line, for a failure message.
std::string JoinLines(const std::vector<std::string>& lines);

// The process's resident set size in megabytes (VmRSS); 0 when unknown.
double ResidentMegabytes();

// What a memory check compares: the resident size, but under
// AddressSanitizer the heap the program holds (in megabytes), because there
// the quarantine of freed blocks and its shadow grow the resident size for a
// long while whatever the program does.
double HeldMegabytes();
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kHeldIsHeap = true;
#else
inline constexpr bool kHeldIsHeap = false;
#endif
