#include "support/RunChecks.h"

#include <cstddef>
#include <fstream>
#include <sstream>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of the bytes its allocator hands out now
// (its allocator interface; g++ ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// A failed stage's compiler log starts with its heading on a line of its own
// (shShader), as does a failed link's.
constexpr const char* kShaderHeadings[] = {"Vertex Shader:", "Fragment Shader:", "Compute Shader:",
                                           "Geometry Shader:", "Tesselation Control Shader:",
                                           "Tesselation Evaluation Shader:", "Program Link:"};

// What the readers log when a file is missing or unreadable.
constexpr const char* kMissingFile[] = {"cannot open", "Could not open", "not found", "cannot read", "Cannot read",
                                        "not mounted"};

bool EndsWith(const std::string& line, const std::string& end) {
    return line.size() >= end.size() && line.compare(line.size() - end.size(), end.size(), end) == 0;
}

bool IsProblem(const std::string& line) {
    for (const char* heading : kShaderHeadings)
        if (EndsWith(line, heading)) return true;
    for (const char* words : kMissingFile)
        if (line.find(words) != std::string::npos) return true;
    return false;
}

} // namespace

std::vector<std::string> ProblemLines(const std::string& log) {
    std::vector<std::string> problems;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (IsProblem(line)) problems.push_back(line);
    return problems;
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string joined;
    for (const std::string& line : lines) joined += line + "\n";
    return joined;
}

double ResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) != 0) continue;
        std::istringstream fields(line.substr(6));
        double kilobytes = 0.0;
        fields >> kilobytes;
        return kilobytes / 1024.0;
    }
    return 0.0;
}

double HeldMegabytes() {
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<double>(__sanitizer_get_current_allocated_bytes()) / (1024.0 * 1024.0);
#else
    return ResidentMegabytes();
#endif
}
