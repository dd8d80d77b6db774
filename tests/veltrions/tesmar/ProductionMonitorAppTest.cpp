// The production's monitor: a buffer effect that a nested sequence
// (seq/MonitorContent.seq) draws into, the circuit board's picture and an
// inset buffer of its own playing a clip, shown on the console's screen in the console's
// slot (48-64 s) and nowhere else.
#include "nimbar/application/Application.h"
#include "nimbar/core/Log.h"
#include "nimbar/effects/buffers/fxBufferDisplay.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/sequence/Sequence.h"
#include "platform/Input.h"
#include "support/ApplicationFixture.h"
#include "support/CountOf.h"
#include "support/GlEnvironment.h"
#include "support/GlReadBack.h"
#include "support/ProgramRun.h"
#include "support/TestArchive.h"
#include "veltrions/tesmar/fxObjVectrex/fxObjVectrex.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

namespace {

class ProductionMonitor : public ProductionRunFixture {};

constexpr int kMonitorWidth = 320, kMonitorHeight = 180;

// Where the console's screen centre lands on "Default", GL rows from the bottom.
glm::ivec2 ScreenCentreOnDefault(const fxObjVectrex& console) {
    glm::vec3 centre(0.0f);
    for (int k = 26; k < 30; ++k) centre += console.vertices[static_cast<size_t>(k)].position / 4.0f;
    const glm::vec4 clip = RenderBuffer::Default.camera.mvp * glm::vec4(centre, 1.0f);
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return {static_cast<int>((ndc.x * 0.5f + 0.5f) * static_cast<float>(RenderBuffer::Default.GetWidth())),
            static_cast<int>((ndc.y * 0.5f + 0.5f) * static_cast<float>(RenderBuffer::Default.GetHeight()))};
}

// The mean of the monitor's texels around a point (its centre by default):
// the console's screen shows the 320 x 180 monitor a few hundred pixels wide
// or less, so one of its pixels blends a few texels of the busy board.
std::array<int, 3> MeanAround(GLuint framebuffer, int x = kMonitorWidth / 2, int y = kMonitorHeight / 2) {
    constexpr int kReach = 3;
    std::array<int, 3> sum{};
    for (int dy = -kReach; dy <= kReach; ++dy)
        for (int dx = -kReach; dx <= kReach; ++dx) {
            const std::array<uint8_t, 4> p = ReadPixel(framebuffer, x + dx, y + dy);
            for (int c = 0; c < 3; ++c) sum[static_cast<size_t>(c)] += p[static_cast<size_t>(c)];
        }
    for (int& channel : sum) channel /= (2 * kReach + 1) * (2 * kReach + 1);
    return sum;
}

} // namespace

TEST_F(ProductionMonitor, ShowsTheCircuitBoardWithItsClipOnTheConsolesScreenAndNoLongerInACorner) {
    Application& app = Application::Get();
    app.Init(settings);
    Sequence sequence(1);
    std::array<uint8_t, 4> cornerAt10s{}, monitorCentre{}, monitorBoard{}, shownCentre{};
    std::array<int, 3> monitorAround{}, insetAround{}, boardAround{};
    bool monitorRead = false;
    frameHook = [&](int) {
        const int w = RenderBuffer::Default.GetWidth(), h = RenderBuffer::Default.GetHeight();
        const GLuint id = RenderBuffer::Default.framebuffer.GetFramebufferId();
        const int tenths = static_cast<int>(std::lround(sequence.time * 10.0f));
        // Where the monitor's image used to sit: the centre of the lower right quadrant.
        if (tenths == 100) cornerAt10s = ReadPixel(id, w * 3 / 4, h / 4);
        if (tenths == 560) {
            auto* monitor = dynamic_cast<fxBufferDisplay*>(sequence.FindEffectByName("Monitor"));
            auto* console = dynamic_cast<fxObjVectrex*>(sequence.FindEffectByName("Console"));
            if (monitor && monitor->GetRenderBuffer() && console) {
                const GLuint screen = monitor->GetRenderBuffer()->framebuffer.GetFramebufferId();
                monitorCentre = ReadPixel(screen, kMonitorWidth / 2, kMonitorHeight / 2);
                monitorAround = MeanAround(screen);
                insetAround = MeanAround(screen, kMonitorWidth / 4, kMonitorHeight * 3 / 4);
                boardAround = MeanAround(screen, kMonitorWidth * 3 / 4, kMonitorHeight * 3 / 4);
                monitorBoard = ReadPixel(screen, kMonitorWidth * 3 / 4, kMonitorHeight / 4);
                const glm::ivec2 at = ScreenCentreOnDefault(*console);
                shownCentre = ReadPixel(id, at.x, at.y);
                monitorRead = true;
            }
            platform::SimulateEscapeTap();
        }
    };
    app.BeginRun(settings, sequence);
    while (!glfwWindowShouldClose(app.window)) app.RunFrame(settings, sequence);
    app.EndRun(sequence);
    // The monitor's blue, as it is and through the production's colour passes.
    EXPECT_FALSE(PixelNear(cornerAt10s, 26, 77, 153, 255)) << "no monitor over the sky";
    EXPECT_FALSE(PixelNear(cornerAt10s, 24, 62, 119, 255)) << "no monitor over the sky";
    ASSERT_TRUE(monitorRead);
    // The clip's violet plasma, golden bars and white letters carry far more
    // red than the board's navy and green.
    EXPECT_GE(insetAround[0], 40) << "the clip plays in the upper left quarter";
    EXPECT_GE(insetAround[0], boardAround[0] + 20) << "the clip, not the board";
    for (const auto& board : {monitorCentre, monitorBoard}) {
        EXPECT_FALSE(PixelNear(board, 26, 77, 153, 255)) << "the board covers the monitor's blue";
        EXPECT_GT(board[0] + board[1] + board[2], 30) << "the board's picture, not black";
    }
    for (int c = 0; c < 3; ++c)
        EXPECT_LE(std::abs(shownCentre[c] - monitorAround[static_cast<size_t>(c)]), 40)
            << "channel " << c << ": the screen shows the monitor's centre";
    const std::string log = Log::Get().GetText();
    EXPECT_EQ(CountOf(log, "[Framebuffer] create Monitor 320x180"), 1) << log;
    EXPECT_EQ(CountOf(log, "[Framebuffer] create Monitor Inset 160x96"), 1) << log;
    EXPECT_EQ(CountOf(log, "[Framebuffer] create Monitor Video 160x96"), 2) << log; // the clip's two buffers
    EXPECT_EQ(CountOf(log, "[Monitor Video] Video"), 0) << log; // no clip disabled
    EXPECT_EQ(CountOf(log, "[fxSequence]"), 0) << log;
}

// The program as a viewer starts it, in a window of another shape.
TEST(ProductionMonitorProgram, CreatesTheMonitorBufferPlaysItsNestedFileAndExitsZero) {
    ProgramRun program;
    program.folder = "production-monitor";
    program.arguments = "-win -size640x360";
    program.archive = ProductionArchivePath();
    program.escape = EscapePress::oncePlaying;
    const ProcessResult run = RunProgram(program);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(HasLogLine(run.output, "\\[Framebuffer\\] create Monitor 320x180")) << run.output;
    EXPECT_TRUE(HasLogLine(run.output, "\\[Framebuffer\\] create Monitor Inset ")) << run.output;
    EXPECT_TRUE(HasLogLine(run.output, "\\[Framebuffer\\] create Monitor Video ")) << run.output;
    EXPECT_EQ(run.output.find("[fxSequence]"), std::string::npos) << run.output;
}
