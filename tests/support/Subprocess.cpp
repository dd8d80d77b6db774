/*
 * Runs a command with popen and gathers its output and error text in one string; exitCode stays -1
 * when no pipe opens.
 */
#include "support/Subprocess.h"

#include <cstdio>
#include <sys/wait.h>

ProcessResult RunProcess(const std::string& command) {
    ProcessResult result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) result.output.append(buffer, n);
    // Reading to the end first keeps the child from blocking on a full pipe while pclose waits for
    // it.
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}
