// The production program started as a user starts it, from the folder that
// holds its archive.
#include "nimbar/effects/ImagePrograms.h"
#include "nimbar/effects/shImage2d.h"
#include "nimbar/effects/shImage3d.h"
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
#include "platform/CommandLine.h"
#include "support/ApplicationFixture.h"
#include "support/Subprocess.h"
#include "support/TestArchive.h"
#include "veltrions/tesmar/Demo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <regex>
#include <string>
#include <vector>

namespace {

ProcessResult RunTesmar(const std::string& arguments) {
    return RunProcess("cd '" + BinaryDir() + "' && ./tesmar " + arguments);
}

// Starts the program from a folder of its own named `folder` (the program and
// `archive` linked into it), by a path that holds the folder's name; the
// archive plays the production's start for a second unless told otherwise.
ProcessResult RunTesmarFrom(const std::string& folder, const std::string& arguments,
                            const std::string& archive = ShortArchivePath()) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(TestBinaryDir()) / "program-runs" / folder;
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::create_symlink(fs::path(BinaryDir()) / "tesmar", dir / "tesmar");
    fs::create_symlink(archive, dir / "Veltrions-Tesmar.sts");
    return RunProcess("cd '" + dir.string() + "' && '" + (dir / "tesmar").string() + "' " + arguments);
}

bool HasLine(const std::string& output, const std::string& pattern) {
    return std::regex_search(output, std::regex("(^|\n)\\[[^\\]\n]+\\]" + pattern));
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

// Seconds between the first and the last time stamp ("[%X]") of the log.
int LoggedSeconds(const std::string& output) {
    const std::regex stamp("(^|\n)\\[(\\d+):(\\d+):(\\d+)\\]");
    std::vector<int> seconds;
    for (auto it = std::sregex_iterator(output.begin(), output.end(), stamp); it != std::sregex_iterator(); ++it)
        seconds.push_back(std::stoi((*it)[2]) * 3600 + std::stoi((*it)[3]) * 60 + std::stoi((*it)[4]));
    if (seconds.size() < 2) return 0;
    return (seconds.back() - seconds.front() + 86400) % 86400; // a run may pass midnight
}

} // namespace

TEST(Program, StartsPlaysTheProductionTimelineToItsEndAndExitsZero) {
    const ProcessResult run = RunTesmar("-win -size640x480");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The timeline runs on the real clock and never faster (steps are capped,
    // not stretched): its minute takes at least that long to reach the end.
    EXPECT_GE(LoggedSeconds(run.output), 59) << run.output;
    for (const char* line : {"GLFW Version ", "OpenGL Version 4\\.5", "Compute:\n",
                             "- Max local work group invocations \\d+\n",
                             "- Max local work group sizes x:\\d+ y:\\d+ z:\\d+\n",
                             "- Max global work group counts x:\\d+ y:\\d+ z:\\d+\n",
                             "\\[Framebuffer\\] create Default 640x480\n",
                             "\\[Framebuffer\\] create Default\\.Vector 640x480\n",
                             "\\[Framebuffer\\] create Default\\.Vector\\.glow0 213x160\n"}) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(HasLine(run.output, line)) << run.output;
    }
    // "Default"'s vector display reports no failure.
    EXPECT_EQ(run.output.find("[Default.Vector]"), std::string::npos) << run.output;
}

TEST(Program, OptionsComeFromTheArgumentsNotFromTheProgramPath) {
    // Started from a folder whose name holds options: the program opens at its
    // default size, 1920 x 1080.
    const ProcessResult run = RunTesmarFrom("x-size800x600", "-win");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(HasLine(run.output, "\\[Framebuffer\\] create Default 1920x1080\n")) << run.output;
}

TEST(Program, ARenderSizeAboveGlsLimitIsLoggedAndEndsWithExitCodeOne) {
    const ProcessResult run = RunTesmarFrom("size17000", "-win -size17000x480");
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_TRUE(HasLine(run.output, "\\[Framebuffer\\] create Default 17000x480 refused: larger than \\d+, "
                                    "the largest side GL allows\n"))
        << run.output;
    EXPECT_TRUE(HasLine(run.output, "Couldn't create the \"Default\" render buffer\\.\n")) << run.output;
    EXPECT_EQ(run.output.find("[Sequence]"), std::string::npos) << "no timeline after a failed start-up";
}

TEST(Program, AMissingTimelineFileIsLoggedAndEndsWithExitCodeOne) {
    // The test archive holds no "seq/_DemoFull_.seq".
    const ProcessResult run = RunTesmarFrom("no-timeline", "-win -size640x480", TestArchivePath());
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_TRUE(HasLine(run.output, "\\[Sequence\\] Couldn't read the sequence file \"seq/_DemoFull_\\.seq\"\n"))
        << run.output;
}

TEST(Program, AWindowThatCannotBeCreatedEndsWithExitCodeOne) {
    struct Case {
        const char* arguments;
        bool glfwError;
    };
    // A free-form size too large for any window saturates and fails the same way;
    // so does a height that is not positive, which GLFW would abort on.
    for (const Case& c : {Case{"-win -size0x480", true}, Case{"-win -size99999999999x480", false},
                          Case{"-win -size640x-480", false}, Case{"-win -size640x0", false},
                          Case{"-win -size9999999999x -ratio4/3", false}}) {
        SCOPED_TRACE(c.arguments);
        const ProcessResult run = RunTesmar(c.arguments);
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_EQ(HasLine(run.output, "\\[error\\] Glfw - \\d+: "), c.glfwError) << run.output;
        EXPECT_TRUE(HasLine(run.output, "Couldn't create the window\\.\n")) << run.output;
        EXPECT_FALSE(HasLine(run.output, "OpenGL Version")) << run.output;
    }
}

TEST(Program, AForcedRatioRendersAtTheFixedWidthLetterboxed) {
    const ProcessResult run = RunTesmarFrom("ratio4-3", "-win -size1920x1080 -ratio4/3");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(HasLine(run.output, "\\[Framebuffer\\] create Default 1920x1440\n")) << run.output;
}

TEST(Program, AWideRatioRendersAt1920x822AndBuildsEveryProgramWithoutAnError) {
    const ProcessResult run = RunTesmarFrom("ratio21-9", "-win -size1920x1080 -ratio21/9");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(HasLine(run.output, "\\[Framebuffer\\] create Default 1920x822\n")) << run.output;
    for (const char* name : {shCopyColor2D::kFragmentName, shDisplayAlpha2D::kFragmentName,
                             shDisplayDepth2D::kFragmentName, shDisplaySpeed2D::kFragmentName,
                             shDisplayStencil2D::kFragmentName, shDrawCircle2D::kFragmentName,
                             shDrawRect2D::kFragmentName, shBufferStencil::kFragmentName,
                             shSimpleDepthShader::kFragmentName, shImage2d::kFragmentName, shImage3d::kFragmentName}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(HasLine(run.output, std::string("\\[Shader\\] compile ") + name + "\n")) << run.output;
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
    platform::OverrideProcessCommandLine("tesmar -win -size640x480");
    int built = 0;
    settings.onFrame = [&built] {
        for (shShader* program : EveryStartUpProgram()) built += program->GetProgram() != 0;
    };
    EXPECT_EQ(tesmar::RunDemo(settings), 0);
    platform::ResetProcessCommandLine();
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

TEST(Program, AnEscapeKeyPressEndsThePlayAndExitsZero) {
    // A real key event through the window system, as a viewer presses it
    // while the minute-long production plays. The program gets an X server of
    // its own: a focused window receives the key through XTEST, and on a
    // shared display another test's window, created in between, would take
    // the focus and the key with it. The search and the key are retried until
    // the window shows and the program has gone.
    const std::string play =
        "./tesmar -win -size640x480 & pid=$!; "
        "for try in $(seq 60); do kill -0 $pid 2>/dev/null || break; "
        "id=$(xdotool search --all --pid $pid --name \"Veltrions - Tesmar\" 2>/dev/null | head -n 1); "
        "if [ -n \"$id\" ]; then xdotool windowfocus \"$id\" 2>/dev/null; xdotool key --window \"$id\" Escape 2>/dev/null; fi; "
        "sleep 1; done; wait $pid";
    const ProcessResult run =
        RunProcess("cd '" + BinaryDir() + "' && xvfb-run -a -s '-screen 0 1024x768x24' bash -c '" + play + "'");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("[Sequence]"), std::string::npos) << "the timeline loaded\n" << run.output;
    EXPECT_LT(LoggedSeconds(run.output), 30) << "ended by the key, not by the timeline's end\n" << run.output;
}
