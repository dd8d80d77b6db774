/*
 * Runs a helper program to its end and judges by its exit code and output how its globals were
 * torn down, which happens after its main returns.
 */
#include "support/Subprocess.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

TEST(EngineGlobals, APoolBuiltBeforeMainRunsItsQueueBeforeTheEarlierGlobalsGo) {
    const ProcessResult run = RunProcess("'" NIMBAR_ENGINE_GLOBALS_AT_EXIT "'");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::smatch threads;
    ASSERT_TRUE(std::regex_search(run.output, threads, std::regex("threads when main began: (\\d+)\n"))) << run.output;
    EXPECT_EQ(std::stoi(threads[1]), 5) << "the main thread and the pool's four workers";
    // Several workers share the queue, so the lines may come in any order and each is searched for
    // on its own.
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(run.output.find("job " + std::to_string(i) + " read a folder name of 64 characters\n"),
                  std::string::npos)
            << run.output;
    }
}

TEST(EngineGlobals, RunningVideoWorkersAreStoppedAndJoinedAtExit) {
    const ProcessResult run = RunProcess("'" NIMBAR_ENGINE_GLOBALS_AT_EXIT "' video");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("video workers running: 1\n"), std::string::npos) << run.output;
    // Job 7 is the last one queued.
    EXPECT_NE(run.output.find("job 7 read a folder name of 64 characters\n"), std::string::npos) << run.output;
}
