// The production's monitor: a buffer effect that the effects after it draw
// into, and an image that shows it in the lower right corner once the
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
#include "support/TestArchive.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

class ProductionMonitor : public ApplicationFixture {
protected:
    void SetUp() override {
        ApplicationFixture::SetUp();
        settings.dataArchive = BinaryDir() + "/Veltrions-Tesmar.sts";
        step = 0.1;
    }
};

} // namespace

TEST_F(ProductionMonitor, ShowsItsScreenBufferInTheLowerRightCornerFrameByFrame) {
    Application& app = Application::Get();
    app.Init(settings);
    Sequence sequence(1);
    struct Seen {
        std::array<uint8_t, 4> inside, outside, left;
    };
    std::vector<Seen> seen;
    frameHook = [&](int) {
        const int w = RenderBuffer::Default.GetWidth(), h = RenderBuffer::Default.GetHeight();
        const GLuint id = RenderBuffer::Default.framebuffer.GetFramebufferId();
        // GL rows count from the bottom: the lower right quadrant is x > w / 2, y < h / 2.
        seen.push_back({ReadPixel(id, w * 3 / 4, h / 4), ReadPixel(id, w / 4, h * 3 / 4), ReadPixel(id, w / 4, h / 4)});
        if (seen.size() == 5) platform::SimulateEscapeTap();
    };
    app.BeginRun(settings, sequence);
    while (!glfwWindowShouldClose(app.window)) app.RunFrame(settings, sequence);
    app.EndRun(sequence);
    ASSERT_GE(seen.size(), 5u);
    for (size_t frame = 1; frame < seen.size(); ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_PIXEL_NEAR(seen[frame].inside, 26, 77, 153, 255);
        // Elsewhere the sky fades in.
        EXPECT_FALSE(PixelNear(seen[frame].outside, 26, 77, 153, 255));
        EXPECT_FALSE(PixelNear(seen[frame].left, 26, 77, 153, 255));
    }
    const std::string log = Log::Get().GetText();
    EXPECT_EQ(CountOf(log, "[Framebuffer] create Monitor 320x180"), 1) << log;
    EXPECT_EQ(CountOf(log, "[fxSequence]"), 0);
}
