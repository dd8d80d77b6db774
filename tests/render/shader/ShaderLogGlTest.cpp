// Build errors: what the log shows, and how a program recovers.
#include "nimbar/render/shader/shShader2D.h"

#include "render/shader/ShaderTestSupport.h"
#include "support/GlEnvironment.h"
#include "nimbar/core/Log.h"

#include <gtest/gtest.h>

namespace {

// Blue that survives the call shows that the program drew nothing. Begin is also where a pending
// or failed build is tried, so each call can add a build to the log.
void DrawOnBlue(shShader2D& program) {
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    program.Begin();
    program.DrawQuad();
    program.End();
}

// The line of `log` that mentions `what`.
std::string LineWith(const std::string& log, const std::string& what) {
    // Finds the first mention only. With "a\nb nope\nc" and "nope", at is 4 and start is 2, giving
    // "b nope". On the first line rfind returns npos, and npos + 1 wraps to 0; on an unterminated
    // last line the huge count is cut to what remains.
    const size_t at = log.find(what);
    if (at == std::string::npos) return {};
    const size_t start = log.rfind('\n', at) + 1;
    return log.substr(start, log.find('\n', at) - start);
}

} // namespace

// The parameter is the main file's path and the path of the file it includes.
class ShaderLogIncludes : public testing::TestWithParam<std::pair<const char*, const char*>> {};

// A real compile: errors on A (line 2), on both lines of the include, and on B (line 4).
TEST_P(ShaderLogIncludes, NameTheAuthorsFileAndLine) {
    const auto [path, include] = GetParam();
    TestTarget target(64, 64);
    // The log is shared by the whole process; without this, lines of earlier tests could satisfy
    // the searches below.
    Log::Get().Clear();
    GlErrorsExpected compileErrors; // Mesa also reports compile errors as debug messages
    shShader2D program;
    program.LoadStageFile(SHADER_ID_Fragment, path, false);
    EXPECT_FALSE(program.Compile());
    const std::string log = Log::Get().GetText();
    const std::string marker = "    \xEF\x84\x98 ";
    const std::string name = std::string("[") + include + "] ";
    EXPECT_NE(log.find(std::string("[Shader] compile ") + path + "\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Fragment Shader:\n" + marker), std::string::npos) << log;
    // The marker directly followed by "Line" shows that errors in the main file carry no file
    // name, while those in the include have its bracketed name in between.
    EXPECT_NE(LineWith(log, "nope_a").find(marker + "Line 2:"), std::string::npos) << log;
    EXPECT_NE(LineWith(log, "nope_x").find(marker + name + "Line 1:"), std::string::npos) << log;
    EXPECT_NE(LineWith(log, "nope_y").find(marker + name + "Line 2:"), std::string::npos) << log;
    // This error lies after the include, so its number is right only if the included lines are not
    // counted into the main file's.
    EXPECT_NE(LineWith(log, "nope_b").find(marker + "Line 4:"), std::string::npos) << log;
}

// The second pair repeats the check with files lacking a final newline, where joining texts could
// shift the numbers by one.
INSTANTIATE_TEST_SUITE_P(
    WithAndWithoutTrailingNewline, ShaderLogIncludes,
    testing::Values(std::pair{"shader/test/logmap/main.fs", "shader/test/logmap/xy.glsl"},
                    std::pair{"shader/test/logmap/main_no_newline.fs", "shader/test/logmap/xy_no_newline.glsl"}));

TEST(ShaderLog, AFailedProgramDrawsNothingAndRetriesAtEachBegin) {
    TestTarget target(64, 64);
    Log::Get().Clear();
    shShader2D program;
    program.LoadStageFile(SHADER_ID_Fragment, "shader/test/retry/broken.fs", false);
    {
        GlErrorsExpected compileErrors; // Mesa also reports compile errors as debug messages
        DrawOnBlue(program);
        EXPECT_PIXEL_NEAR(target.Pixel(32, 32), 0, 0, 255, 255);
        DrawOnBlue(program);
    }
    const std::string log = Log::Get().GetText();
    // One entry for each of the two draws: a failed build is neither remembered as final nor
    // repeated within one Begin.
    EXPECT_EQ(CountOf(log, "[Shader] compile shader/test/retry/broken.fs\n"), 2) << log;
    EXPECT_EQ(CountOf(log, "Fragment Shader:\n"), 2) << log;
    EXPECT_EQ(program.GetProgram(), 0u);

    // Passes true to replace a stage that already has a text; the next Begin then builds the new
    // one.
    program.LoadStageFile(SHADER_ID_Fragment, "shader/test/retry/fixed.fs", true);
    DrawOnBlue(program);
    EXPECT_NE(program.GetProgram(), 0u);
    EXPECT_TRUE(shShader::GetErrorText().empty());
    EXPECT_PIXEL_NEAR(target.Pixel(32, 32), 0, 255, 0, 255);
}

TEST(ShaderLog, AMissingOrEmptyFileNeverEmptiesALoadedStage) {
    TestTarget target(64, 64);
    shShader2D program;
    program.LoadStageFile(SHADER_ID_Fragment, "shader/test/retry/good.fs", false);
    for (const char* path : {"shader/test/retry/missing.fs", "shader/test/retry/empty.fs"}) {
        SCOPED_TRACE(path);
        program.LoadStageFile(SHADER_ID_Fragment, path, true);
        EXPECT_EQ(program.GetStage(SHADER_ID_Fragment).path, "shader/test/retry/good.fs");
        // Forces a build from the text the stage holds now. Without it the draw could succeed with
        // a program linked before the failed load.
        EXPECT_TRUE(program.Compile());
        DrawOnBlue(program);
        EXPECT_PIXEL_NEAR(target.Pixel(32, 32), 255, 0, 0, 255);
    }
}

TEST(ShaderLog, ErrorTextIsLoggedCharacterForCharacter) {
    // The include name comes from the file: long, and full of format directives.
    Log::Get().Clear();
    shShader2D program;
    program.LoadStageFile(SHADER_ID_Fragment, "shader/test/logmap/percent.fs", false);
    EXPECT_FALSE(program.Compile());
    // Used as a printf format, this name would have its directives replaced or would read
    // arguments that don't exist. Finding it unchanged in both the error text and the log shows it
    // is passed as plain data.
    const std::string expected = "ERROR: included file shader/test/logmap/%s%n%s%d.glsl not found or empty\n";
    EXPECT_NE(shShader::GetErrorText().find(expected), std::string::npos);
    EXPECT_NE(Log::Get().GetText().find(expected), std::string::npos) << Log::Get().GetText();

    // Long enough to be cut by a fixed buffer of usual size; the search includes the words after
    // the name, so a truncated message fails.
    const std::string longName(3000, 'n'); // the include name in "long_include.fs"
    shShader2D longer;
    LoadTestStage(longer, SHADER_ID_Fragment, "shader/test/logmap/long_include.fs");
    EXPECT_FALSE(longer.Compile());
    EXPECT_NE(shShader::GetErrorText().find("ERROR: included file " + longName + " not found or empty\n"),
              std::string::npos);
}
