#include "platform/CommandLine.h"

#include <fstream>
#include <iterator>
#include <optional>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace platform {
namespace {

std::optional<std::string>& Override() {
    static std::optional<std::string> line;
    return line;
}

std::string ReadRealCommandLine() {
#if defined(_WIN32)
    return GetCommandLineA();
#else
    // /proc/self/cmdline holds the arguments separated (and ended) by NULs.
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    while (!raw.empty() && raw.back() == '\0') raw.pop_back();
    for (char& c : raw)
        if (c == '\0') c = ' ';
    return raw;
#endif
}

} // namespace

std::string GetProcessCommandLine() {
    if (Override()) return *Override();
    return ReadRealCommandLine();
}

void OverrideProcessCommandLine(const std::string& line) { Override() = line; }
void ResetProcessCommandLine() { Override().reset(); }

} // namespace platform
