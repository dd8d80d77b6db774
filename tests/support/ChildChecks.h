#pragma once
// Checks made inside the child process of a "threadsafe" death test, which
// runs the test binary afresh: for state that lasts for the process (the
// effect registry, the file cache) and that earlier tests may have changed.
// The child reports through its exit code and the lines it writes to stderr,
// which the parent shows when the exit code is not 0.
//
//   GTEST_FLAG_SET(death_test_style, "threadsafe");
//   EXPECT_EXIT(
//       {
//           ChildChecks checks;
//           checks.Expect(registry.Add(info) == 40, "the first Add returns 40");
//           checks.Exit();
//       },
//       testing::ExitedWithCode(0), "");
#include <cstdio>
#include <cstdlib>
#include <string>

class ChildChecks {
public:
    // Notes `what` as broken unless it holds.
    void Expect(bool holds, const char* what) {
        if (!holds) problems += std::string(what) + "\n";
    }
    // Ends the child: exit code 0 when every check held, else 1 with one line per broken check.
    [[noreturn]] void Exit() const {
        std::fputs(problems.c_str(), stderr);
        std::exit(problems.empty() ? 0 : 1);
    }

private:
    std::string problems;
};
