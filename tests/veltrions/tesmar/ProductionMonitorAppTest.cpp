// The production's monitor: a buffer effect that a nested sequence
// (seq/MonitorContent.seq) draws into, an inset buffer of its own included,
// and an image that shows the monitor in the lower right corner once the
// drawing is back on "Default".
#include "nimbar/application/Application.h"
#include "nimbar/core/Log.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/sequence/Sequence.h"
#include "platform/Input.h"
#include "support/ApplicationFixture.h"
#include "support/CountOf.h"
#include "support/GlEnvironment.h"
#include "support/GlReadBack.h"
#include "support/ProgramRun.h"
#include "support/TestArchive.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

class ProductionMonitor : public ProductionRunFixture {};

} // namespace

TEST_F(ProductionMonitor, ShowsItsScreenBufferAndTheNestedInsetInTheLowerRightCornerFrameByFrame) {
    Application& app = Application::Get();
    app.Init(settings);
    Sequence sequence(1);
    struct Seen {
        std::array<uint8_t, 4> monitor, inset, outside, left;
    };
    std::vector<Seen> seen;
    frameHook = [&](int) {
        const int w = RenderBuffer::Default.GetWidth(), h = RenderBuffer::Default.GetHeight();
        const GLuint id = RenderBuffer::Default.framebuffer.GetFramebufferId();
        // GL rows count from the bottom. The monitor's image is half the screen
        // high, as wide as its 16:9 picture, centred in the lower right quadrant;
        // the inset fills the upper left quarter of the monitor.
        const int centreX = w * 3 / 4, centreY = h / 4;
        const int quarterWidth = h * 16 / 9 / 8, quarterHeight = h / 8;
        seen.push_back({ReadPixel(id, centreX + quarterWidth, centreY - quarterHeight),
                        ReadPixel(id, centreX - quarterWidth, centreY + quarterHeight),
                        ReadPixel(id, w / 4, h * 3 / 4), ReadPixel(id, w / 4, h / 4)});
        if (seen.size() == 5) platform::SimulateEscapeTap();
    };
    app.BeginRun(settings, sequence);
    while (!glfwWindowShouldClose(app.window)) app.RunFrame(settings, sequence);
    app.EndRun(sequence);
    ASSERT_GE(seen.size(), 5u);
    for (size_t frame = 1; frame < seen.size(); ++frame) {
        SCOPED_TRACE(frame);
        // The blue (26, 77, 153) and the yellow through the production's "Colour"
        // pass: its correction, and its vignette darkening towards the corner.
        EXPECT_PIXEL_NEAR(seen[frame].monitor, 24, 62, 119, 255);
        EXPECT_PIXEL_NEAR(seen[frame].inset, 255, 251, 3, 255) << "orange with its green cleared to full";
        // Elsewhere the sky fades in.
        EXPECT_FALSE(PixelNear(seen[frame].outside, 24, 62, 119, 255));
        EXPECT_FALSE(PixelNear(seen[frame].left, 24, 62, 119, 255));
    }
    const std::string log = Log::Get().GetText();
    EXPECT_EQ(CountOf(log, "[Framebuffer] create Monitor 320x180"), 1) << log;
    EXPECT_EQ(CountOf(log, "[Framebuffer] create Monitor Inset 64x36"), 1) << log;
    EXPECT_EQ(CountOf(log, "[fxSequence]"), 0) << log;
}

// The program as a viewer starts it, in a window of another shape.
TEST(ProductionMonitorProgram, CreatesTheMonitorBufferPlaysItsNestedFileAndExitsZero) {
    ProgramRun program;
    program.folder = "production-monitor";
    program.arguments = "-win -size640x360";
    program.archive = ProductionArchivePath();
    program.pressEscape = true;
    const ProcessResult run = RunProgram(program);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(HasLogLine(run.output, "\\[Framebuffer\\] create Monitor 320x180")) << run.output;
    EXPECT_TRUE(HasLogLine(run.output, "\\[Framebuffer\\] create Monitor Inset ")) << run.output;
    EXPECT_EQ(run.output.find("[fxSequence]"), std::string::npos) << run.output;
}
