// The production program started as a user starts it, from the folder that
// holds its archive.
#include "nimbar/application/Application.h"
#include "nimbar/application/Launcher.h"
#include "nimbar/effects/shader/ImagePrograms.h"
#include "nimbar/effects/shader/shImage2d.h"
#include "nimbar/effects/shader/shImage3d.h"
#include "nimbar/render/builtin/BuiltinShaders.h"
#include "nimbar/render/shader/ShaderRegistry.h"
#include "nimbar/render/builtin/shBufferStencil.h"
#include "nimbar/render/builtin/shCopyColor2D.h"
#include "nimbar/render/builtin/shDisplayAlpha2D.h"
#include "nimbar/render/builtin/shDisplayDepth2D.h"
#include "nimbar/render/builtin/shDisplaySpeed2D.h"
#include "nimbar/render/builtin/shDisplayStencil2D.h"
#include "nimbar/render/builtin/shDrawCircle2D.h"
#include "nimbar/render/builtin/shDrawRect2D.h"
#include "nimbar/render/builtin/shSimpleDepthShader.h"
#include "support/ApplicationFixture.h"
#include "support/ProgramRun.h"
#include "support/TestArchive.h"
#include "veltrions/tesmar/Demo.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <regex>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Starts the program in a working folder of its own named `folder` and presses
// START DEMO; the archive plays the production's start for a second unless
// told otherwise.
ProcessResult RunTesmar(const std::string& folder, const std::string& arguments,
                        const std::string& archive = ShortArchivePath()) {
    ProgramRun run;
    run.folder = folder;
    run.arguments = arguments;
    run.archive = archive;
    return RunProgram(run);
}

// The built-in programs and the image programs built with them.
std::vector<shShader*> EveryStartUpProgram() {
    std::vector<shShader*> programs = GetBuiltinShaders();
    for (shShader* image : std::initializer_list<shShader*>{&GetImage2d(), &GetImage3d(), &GetImage2dAlpha(0),
                                                            &GetImage2dAlpha(1), &GetImage2dAlpha(2),
                                                            &GetImage2dAlpha(3)})
        programs.push_back(image);
    return programs;
}

} // namespace

// The production's whole timeline on the real clock is played by the music's
// program test (ProductionMusicAppTest.cpp): one run of two minutes for both.
TEST(Program, StartsLogsWhatGlOffersPlaysItsTimelineToTheEndAndExitsZero) {
    const ProcessResult run = RunTesmar("short-play", "-win -size640x480");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    for (const char* line : {"GLFW Version ", "OpenGL Version 4\\.5", "Compute:\n",
                             "- Max local work group invocations \\d+\n",
                             "- Max local work group sizes x:\\d+ y:\\d+ z:\\d+\n",
                             "- Max global work group counts x:\\d+ y:\\d+ z:\\d+\n",
                             "\\[Framebuffer\\] create Default 640x480\n",
                             "\\[Framebuffer\\] create Default\\.Vector 640x480\n",
                             "\\[Framebuffer\\] create Default\\.Vector\\.glow0 213x160\n"}) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(HasLogLine(run.output, line)) << run.output;
    }
    // "Default"'s vector display reports no failure.
    EXPECT_EQ(run.output.find("[Default.Vector]"), std::string::npos) << run.output;
}

TEST(Program, OptionsComeFromTheArgumentsNotFromTheProgramPath) {
    // Started from a folder whose name holds options: the program opens at its
    // default size, 1920 x 1080.
    const ProcessResult run = RunTesmar("x-size800x600", "-win");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(HasLogLine(run.output, "\\[Framebuffer\\] create Default 1920x1080\n")) << run.output;
}

// Start-up handed a composed line the launcher never composes (its custom
// sizes are clamped), in a child process of this binary that ends as the
// program would; its log goes where the death test reads.
void StartUpWithTheLine(const std::string& line) {
    dup2(STDERR_FILENO, STDOUT_FILENO);
    AppSettings settings;
    tesmar::FillSettings(settings);
    PlayTestData(settings);
    Launcher::HandInComposedLine(line);
    Application::Get().Init(settings);
    std::exit(0);
}

TEST(Program, ARenderSizeAboveGlsLimitIsLoggedAndEndsWithExitCodeOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(StartUpWithTheLine(" -win -size17000x480"), testing::ExitedWithCode(1),
                testing::AllOf(testing::ContainsRegex("\\[Framebuffer\\] create Default 17000x480 refused: larger than "
                                                      "[0-9]+, the largest side GL allows\n"),
                               testing::HasSubstr("Couldn't create the \"Default\" render buffer.\n")));
}

TEST(Program, AMissingTimelineFileIsLoggedAndEndsWithExitCodeOne) {
    // The test archive holds no "seq/_DemoFull_.seq".
    const ProcessResult run = RunTesmar("no-timeline", "-win -size640x480", TestArchivePath());
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_TRUE(HasLogLine(run.output, "\\[Sequence\\] Couldn't read the sequence file \"seq/_DemoFull_\\.seq\"\n"))
        << run.output;
}

TEST(Program, AWindowThatCannotBeCreatedEndsWithExitCodeOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* line;
        bool glfwError;
    };
    // A free-form size too large for any window saturates and fails the same way;
    // so does a height that is not positive, which GLFW would abort on.
    for (const Case& c : {Case{" -win -size0x480", true}, Case{" -win -size99999999999x480", false},
                          Case{" -win -size640x-480", false}, Case{" -win -size640x0", false},
                          Case{" -win -size9999999999x -ratio4/3", false}}) {
        SCOPED_TRACE(c.line);
        const auto glfwError = testing::ContainsRegex("\\[error\\] Glfw - [0-9]+: ");
        const auto failed = testing::AllOf(testing::HasSubstr("Couldn't create the window.\n"),
                                           testing::Not(testing::HasSubstr("OpenGL Version")));
        if (c.glfwError)
            EXPECT_EXIT(StartUpWithTheLine(c.line), testing::ExitedWithCode(1), testing::AllOf(failed, glfwError));
        else
            EXPECT_EXIT(StartUpWithTheLine(c.line), testing::ExitedWithCode(1),
                        testing::AllOf(failed, testing::Not(glfwError)));
    }
}

TEST(Program, AForcedRatioRendersAtTheFixedWidthLetterboxed) {
    const ProcessResult run = RunTesmar("ratio4-3", "-win -size1920x1080 -ratio4/3");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(HasLogLine(run.output, "\\[Framebuffer\\] create Default 1920x1440\n")) << run.output;
}

TEST(Program, AWideRatioRendersAt1920x822AndBuildsEveryProgramWithoutAnError) {
    const ProcessResult run = RunTesmar("ratio21-9", "-win -size1920x1080 -ratio21/9");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(HasLogLine(run.output, "\\[Framebuffer\\] create Default 1920x822\n")) << run.output;
    for (const char* name : {shCopyColor2D::kFragmentName, shDisplayAlpha2D::kFragmentName,
                             shDisplayDepth2D::kFragmentName, shDisplaySpeed2D::kFragmentName,
                             shDisplayStencil2D::kFragmentName, shDrawCircle2D::kFragmentName,
                             shDrawRect2D::kFragmentName, shBufferStencil::kFragmentName,
                             shSimpleDepthShader::kFragmentName, shImage2d::kFragmentName, shImage3d::kFragmentName}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(HasLogLine(run.output, std::string("\\[Shader\\] compile ") + name + "\n")) << run.output;
    }
    // The headings a failed build logs its errors under.
    for (const char* heading : {"Vertex Shader:\n", "Fragment Shader:\n", "Geometry Shader:\n", "Program Link:\n"}) {
        SCOPED_TRACE(heading);
        EXPECT_EQ(run.output.find(heading), std::string::npos) << run.output;
    }
}

TEST(Program, ShutdownReleasesEveryProgramItBuiltAtStartUp) {
    AppSettings settings;
    tesmar::FillSettings(settings);
    PlayTestData(settings);
    InstallGlErrorCallbackAtStartUp(settings);
    Launcher::HandInComposedLine(" -win -size640x480");
    int built = 0;
    settings.onFrame = [&built] {
        for (shShader* program : EveryStartUpProgram()) built += program->GetProgram() != 0;
    };
    EXPECT_EQ(tesmar::RunDemo(settings), 0);
    Launcher::ResetComposedLine();
    EXPECT_EQ(built, static_cast<int>(EveryStartUpProgram().size())) << "all built while the frame ran";
    for (shShader* program : EveryStartUpProgram()) EXPECT_EQ(program->GetProgram(), 0u);
    for (const ShaderObjectList& list : shShader::GetRegistry().objectLists)
        EXPECT_TRUE(list.empty()) << "no compiled stage object outlives the context";
}

TEST(Program, ExportsTheGpuPreferenceFlagsToTheDynamicSymbolTable) {
    const ProcessResult symbols = RunProcess("nm -D --defined-only '" + BinaryDir() + "/tesmar'");
    ASSERT_EQ(symbols.exitCode, 0) << symbols.output;
    for (const char* flag : {"NvOptimusEnablement", "AmdPowerXpressRequestHighPerformance"}) {
        SCOPED_TRACE(flag);
        EXPECT_TRUE(std::regex_search(symbols.output, std::regex(std::string(" [DB] ") + flag + "\n")))
            << symbols.output;
    }
}

TEST(Program, HoldsTheEngineGlobalsThatStartTheJobPoolBeforeMain) {
    // Left out by the linker unless something references the file; their
    // initialiser is what starts the pool (EngineGlobals.* shows it does).
    const ProcessResult symbols = RunProcess("nm -C --defined-only '" + BinaryDir() + "/tesmar'");
    ASSERT_EQ(symbols.exitCode, 0) << symbols.output;
    EXPECT_NE(symbols.output.find(" BuildEngineGlobals()\n"), std::string::npos);
}

// A real key event through the window system, as a viewer presses it, on an
// X server of the run's own (see ProgramRun::ownDisplay): while the
// production loads, Escape ends the load at its next file; while it plays,
// the play, well before the two-minute timeline's end on the real clock.
TEST(Program, AnEscapeKeyPressEndsTheLoadOrThePlayAndExitsZero) {
    struct Case {
        EscapePress when;
        bool loaded;
    };
    for (const Case& c : {Case{EscapePress::whileLoading, false}, Case{EscapePress::oncePlaying, true}}) {
        SCOPED_TRACE(c.loaded ? "once playing" : "while loading");
        ProgramRun run;
        run.folder = "escape";
        run.arguments = "-win -size640x480";
        run.archive = ProductionArchivePath();
        run.ownDisplay = true;
        run.escape = c.when;
        const ProcessResult result = RunProgram(run);
        EXPECT_EQ(result.exitCode, 0) << result.output;
        EXPECT_EQ(result.output.find("[Sequence]"), std::string::npos) << "the timeline read well\n" << result.output;
        EXPECT_EQ(HasLogLine(result.output, "\\[Application\\] seq/_DemoFull_\\.seq loaded in "), c.loaded)
            << result.output;
        EXPECT_EQ(HasLogLine(result.output, "\\[LoaderBar\\] Escape pressed while loading: the program ends\n"),
                  !c.loaded)
            << result.output;
        EXPECT_LT(PlayedSeconds(result.output), 90) << "ended by the key, not by the timeline's end\n" << result.output;
    }
}

// Started from a folder without the archive, the program shows the launcher
// (and keeps its line) but opens no window it could show nothing in.
TEST(Program, WithoutTheArchiveEndsAfterTheLauncherWithExitCodeOne) {
    ProgramRun run;
    run.folder = "no-archive";
    run.arguments = "-win -size640x480";
    run.archive.clear();
    const ProcessResult result = RunProgram(run);
    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_TRUE(HasLogLine(result.output, "\\[FileSystem\\] \\./Veltrions-Tesmar\\.sts cannot be opened"))
        << result.output;
    EXPECT_TRUE(HasLogLine(result.output, "\\[Application\\] Nothing to play without the data archive: start the "
                                          "program in the folder that holds \\./Veltrions-Tesmar\\.sts \\(the "
                                          "working folder is .*no-archive\\)\n"))
        << result.output;
    EXPECT_EQ(result.output.find("OpenGL Version"), std::string::npos) << "no main window\n" << result.output;
    EXPECT_TRUE(std::filesystem::exists(ProgramFolder("no-archive") / "LauncherConfig.json"));
}
