#include "platform/CommandLine.h"

#include <algorithm>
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

#if !defined(_WIN32)
// /proc/self/cmdline holds the program path and the arguments, each ended by a NUL.
std::string ReadRawCommandLine() {
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::string JoinWithBlanks(std::string words) {
    while (!words.empty() && words.back() == '\0') words.pop_back();
    for (char& c : words)
        if (c == '\0') c = ' ';
    return words;
}
#endif

std::string ReadRealCommandLine() {
#if defined(_WIN32)
    return GetCommandLineA();
#else
    return JoinWithBlanks(ReadRawCommandLine());
#endif
}

} // namespace

std::string GetProcessCommandLine() {
    if (Override()) return *Override();
    return ReadRealCommandLine();
}

std::string GetProcessArguments() {
#if !defined(_WIN32)
    // The real line's arguments by the process's own boundaries: a program
    // path with a blank in it is still one word.
    if (!Override()) {
        const std::string raw = ReadRawCommandLine();
        const size_t end = raw.find('\0');
        return end == std::string::npos ? std::string() : JoinWithBlanks(raw.substr(end + 1));
    }
#endif
    const std::string line = GetProcessCommandLine();
    return line.substr(FindArgumentsBegin(line));
}

size_t FindArgumentsBegin(const std::string& commandLine) {
    size_t at = 0;
    if (!commandLine.empty() && commandLine[0] == '"') {
        // A quoted program path ends at the next quote (it holds no escapes);
        // the arguments may follow the quote at once.
        const size_t close = commandLine.find('"', 1);
        at = close == std::string::npos ? commandLine.size() : close + 1;
    } else {
        at = std::min(commandLine.find_first_of(" \t"), commandLine.size());
    }
    return std::min(commandLine.find_first_not_of(" \t", at), commandLine.size());
}

void OverrideProcessCommandLine(const std::string& line) { Override() = line; }
void ResetProcessCommandLine() { Override().reset(); }

} // namespace platform
