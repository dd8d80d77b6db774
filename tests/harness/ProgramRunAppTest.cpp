// The program tests' own start of the program (support/ProgramRun.h).
#include "support/ProgramRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// A start whose display connection failed at once, as a loaded Xvfb now and
// then fails one, is made again: the run is that of the next start. Here the
// first start is handed a display that does not exist.
TEST(ProgramRun, StartsTheProgramAgainWhenItsDisplayConnectionFailed) {
    ProgramRun run;
    run.folder = "display-refused-once";
    run.arguments = "-win -size640x480";
    run.environment = "DISPLAY=$(if [ -e refused ]; then echo \"$DISPLAY\"; else touch refused; echo :9999; fi)";
    const ProcessResult result = RunProgram(run);
    EXPECT_TRUE(std::filesystem::exists(ProgramFolder(run.folder) / "refused")) << "the first start was refused";
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(HasLogLine(result.output, "OpenGL Version 4\\.5")) << result.output;
}
