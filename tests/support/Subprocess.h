#pragma once
// Runs a command through the shell and collects its standard output and
// exit code (tests of the program as a user starts it).
#include <string>

struct ProcessResult {
    int exitCode = -1;
    std::string output;
};

ProcessResult RunProcess(const std::string& command);
