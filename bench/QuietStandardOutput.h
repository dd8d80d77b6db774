#pragma once
// Standard output sent nowhere while alive, for the side of a benchmark that
// logs as it works: the report stays readable (the formatting still happens).
//
//   { QuietStandardOutput quiet;  ... the engine's side ... }
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

class QuietStandardOutput {
public:
    QuietStandardOutput() {
        std::fflush(stdout);
        saved = dup(STDOUT_FILENO);
        const int nothing = open("/dev/null", O_WRONLY);
        dup2(nothing, STDOUT_FILENO);
        close(nothing);
    }
    ~QuietStandardOutput() {
        std::fflush(stdout);
        dup2(saved, STDOUT_FILENO);
        close(saved);
    }
    QuietStandardOutput(const QuietStandardOutput&) = delete;
    QuietStandardOutput& operator=(const QuietStandardOutput&) = delete;

private:
    int saved = -1;
};
