/*
 * Exercises the process-wide platform services: the random sequence, the command line, the clock
 * and the profiler. Each of them keeps state that outlives a single call, so the tests reset or
 * clear it before relying on exact values. Where a test installs a replacement command line or
 * time source, it takes it out again so that later tests see the real one.
 */
#include "platform/Clock.h"
#include "platform/CommandLine.h"
#include "platform/Profiler.h"
#include "platform/RuntimeRandom.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <thread>

TEST(RuntimeRandom, DrawsTheClassicCRuntimeSequenceOnEveryPlatform) {
    // The sequence is only known from its start, so draws made earlier in the process would shift
    // every expected value.
    platform::ResetRuntimeRand();
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (int value : expected) EXPECT_EQ(platform::RuntimeRand(), value);
    for (int i = 0; i < 10000; ++i) {
        const int v = platform::RuntimeRand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, platform::kRuntimeRandMax);
    }
}

TEST(CommandLine, JoinsTheProgramAndItsArgumentsWithBlanks) {
    const std::string line = platform::GetProcessCommandLine();
    EXPECT_NE(line.find("unit_tests"), std::string::npos) << line;
    // A std::string can hold NUL characters, so this catches arguments joined with their
    // terminators instead of blanks.
    EXPECT_EQ(line.find('\0'), std::string::npos);

    platform::OverrideProcessCommandLine("tesmar -win -size640x480");
    EXPECT_EQ(platform::GetProcessCommandLine(), "tesmar -win -size640x480");
    platform::ResetProcessCommandLine();
    EXPECT_EQ(platform::GetProcessCommandLine(), line);
}

TEST(CommandLine, ArgumentsBeginAfterTheProgramPathQuotedOrNot) {
    struct Case {
        const char* line;
        const char* arguments;
    };
    // A hyphen inside the program path must not count as an option, and a closing quote ends the
    // path even with no blank after it. In the line with the tab the program takes places 0 to 9
    // and the blanks 10 to 13, so the arguments begin at 14. An unclosed quote makes the whole
    // line the program.
    for (const Case& c : std::initializer_list<Case>{
             {"tesmar -win -size640x480", "-win -size640x480"},
             {"demo-size800x600/tesmar -win", "-win"},
             {"build-nosync/tesmar", ""},
             {"\"C:\\My Demos-size800x600\\tesmar.exe\" -nosync", "-nosync"},
             {"\"C:\\My Demos\\tesmar.exe\"-win", "-win"},
             {"tesmar.exe \t  -win", "-win"},
             {"\"C:\\unclosed -win", ""},
             {"", ""},
         }) {
        SCOPED_TRACE(c.line);
        const std::string line = c.line;
        // With no arguments the returned position may be at most line.size(): substr gives an
        // empty string there, but throws beyond it.
        EXPECT_EQ(line.substr(platform::FindArgumentsBegin(line)), c.arguments);
        platform::OverrideProcessCommandLine(line);
        EXPECT_EQ(platform::GetProcessArguments(), c.arguments);
    }
    platform::ResetProcessCommandLine();
    // This process's own: the program path stays out, the arguments end the line.
    const std::string arguments = platform::GetProcessArguments();
    const std::string line = platform::GetProcessCommandLine();
    EXPECT_EQ(arguments.find("unit_tests"), std::string::npos) << arguments;
    // Must come before the subtraction below, which would wrap round for unsigned sizes if the
    // arguments were longer than the line.
    ASSERT_GE(line.size(), arguments.size());
    EXPECT_EQ(line.substr(line.size() - arguments.size()), arguments);
}

TEST(Clock, TakesAnInjectedTimeSourceAndKeepsAMonotonicCounter) {
    double now = 12.5;
    platform::SetTimeSource([&now] { return now; });
    EXPECT_EQ(platform::GetTime(), 12.5);
    now = 13.0;
    EXPECT_EQ(platform::GetTime(), 13.0);
    // The injected source refers to the local `now`, so it has to be replaced before this test
    // returns.
    platform::SetTimeSource({});

    const uint64_t a = platform::GetCounter();
    const uint64_t b = platform::GetCounter();
    // Equal values are allowed, because two reads can fall within the same tick.
    EXPECT_LE(a, b);
    EXPECT_GT(platform::GetCounterFrequency(), 0u);
}

TEST(Profiler, KeepsNamedBlocksOfNamedThreadsInMemory) {
    platform::ProfilerClear();
    platform::ProfilerSetThreadName("Main");
    { platform::ProfileBlock block("Loop", 0xff9e9e9e); }
    // The braces above end the "Loop" block before this thread starts, which fixes the order of
    // the two records.
    std::thread worker([] {
        platform::ProfilerSetThreadName("Worker");
        platform::ProfileBlock block("Job", 0xff000001);
    });
    // Joining ensures that the "Job" block has ended before the records are read.
    worker.join();

    const std::vector<platform::ProfileRecord> records = platform::ProfilerGetRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].name, "Loop");
    EXPECT_EQ(records[0].thread, "Main");
    EXPECT_EQ(records[0].colour, 0xff9e9e9eu);
    EXPECT_LE(records[0].begin, records[0].end);
    EXPECT_EQ(records[1].thread, "Worker");

    // The ring keeps the most recent blocks, oldest first.
    for (size_t i = 0; i < platform::kProfilerCapacity + 3; ++i) platform::ProfileBlock block("Frame", 1);
    const std::vector<platform::ProfileRecord> ring = platform::ProfilerGetRecords();
    // Together with the two earlier blocks, capacity + 5 were recorded. The five oldest must be
    // gone: "Loop", "Job" and the first three frames.
    EXPECT_EQ(ring.size(), platform::kProfilerCapacity);
    for (const platform::ProfileRecord& r : ring) EXPECT_EQ(r.name, "Frame");
}
