/*
 * Draws the loader bar into a real GL window and judges it by the frame counter and by pixels read
 * back. A test turns the bar on with a list of costs, then reads files through the process-wide
 * file system; while the bar is on, an uncached read draws one frame into RenderBuffer::Default.
 * The file cache outlives a test, so a test that counts frames needs files that no earlier test
 * has read. The bar, the default buffer and the built-in shaders are shared too, and the fixture
 * releases them after each test.
 */
#include "nimbar/Loader/LoaderBar.h"

#include "nimbar/core/FileSystem.h"
#include "nimbar/render/builtin/BuiltinShaders.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/render/shader/shShader2D.h"
#include "render/shader/ShaderTestSupport.h"
#include "support/GlEnvironment.h"
#include "support/GlReadBack.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <initializer_list>

namespace {

// The bar's frame is a thousandth of the picture thick: 1000 pixels show it.
constexpr int kWindowSide = 1000;

// Every read goes through the process-wide file system, as the loader's do.
void Read(const char* path) {
    // The bytes and the length are dropped: only what the read does to the bar matters here.
    int length = 0;
    FileSystem::Get().ReadFile(path, length);
}

// The counter runs on across tests, so they compare it with a value taken at their start.
uint32_t Frames() { return RenderBuffer::Clock.frameCounter; }

// A pixel of "Default", x from the left and y from the top.
std::array<uint8_t, 4> BarPixel(int x, int yFromTop) {
    // GL counts rows from the bottom: 490 from the top is row 1000 - 1 - 490 = 509.
    return ReadPixel(RenderBuffer::Default.framebuffer.GetFramebufferId(), x, kWindowSide - 1 - yFromTop);
}

struct Expected {
    const char* what;
    int x, y;
    bool white;
};

void ExpectBar(std::initializer_list<Expected> points) {
    for (const Expected& e : points) {
        SCOPED_TRACE(e.what);
        // The points checked are pure white or pure black at full alpha, so one level serves all
        // three colour channels.
        const int level = e.white ? 255 : 0;
        EXPECT_PIXEL_NEAR(BarPixel(e.x, e.y), level, level, level, 255);
    }
}

class LoaderBarGl : public testing::Test {
protected:
    // The window system may not grant the size asked for, so it is read back. A failed assertion
    // here skips the test's body, whose pixel positions hold only at 1000 x 1000, but TearDown
    // still runs.
    void SetUp() override {
        RenderBuffer::SetDefaultFormat(0, 0x400);
        glfwSetWindowSize(GlTestWindow(), kWindowSide, kWindowSide);
        int w = 0, h = 0;
        glfwGetFramebufferSize(GlTestWindow(), &w, &h);
        ASSERT_EQ(w, kWindowSide);
        ASSERT_EQ(h, kWindowSide);
    }
    // The bar goes off first, so that no read can draw while its buffer and shaders are released.
    // Current is cleared before Default is released, so it cannot go on pointing at it. The last
    // line gives the shared window back its 256 x 256 size.
    void TearDown() override {
        LoaderBar::Off();
        RenderBuffer::Current = nullptr;
        RenderBuffer::Default.Release();
        ReleaseBuiltinShaders();
        glfwSetWindowSize(GlTestWindow(), 256, 256);
    }
};

} // namespace

TEST_F(LoaderBarGl, EachUncachedReadDrawsOneFrameWithTheCappedProgress) {
    const uint32_t start = Frames();
    ASSERT_TRUE(LoaderBar::Init("loader/costs-1000.csv", GlTestWindow()));
    EXPECT_TRUE(LoaderBar::IsOn());
    EXPECT_EQ(LoaderBar::GetTotal(), 1000);
    EXPECT_EQ(LoaderBar::GetProgress(), 0) << "the list's own read is not counted";
    EXPECT_EQ(Frames(), start) << "nor drawn";

    Read("loader/bytes-400.bin");
    EXPECT_EQ(LoaderBar::GetProgress(), 400);
    EXPECT_EQ(Frames(), start + 1);
    // The points below rely on this size: 0.4502 of 1000 is pixel 450, between the one checked at
    // 300 and the one at 600.
    ASSERT_EQ(RenderBuffer::Default.GetWidth(), kWindowSide) << "\"Default\" follows the window while loading";
    // The fill ends at 0.251 + 0.498 x 0.4 = 0.4502 of the width.
    ExpectBar({{"the fill", 300, 500, true},
               {"the inside past the fill", 600, 500, false},
               {"the frame's left edge", 250, 500, true},
               {"the frame's top edge", 600, 490, true},
               {"the frame's bottom edge", 600, 509, true},
               {"left of the bar", 100, 500, false},
               {"below the bar", 500, 600, false}});

    Read("loader/bytes-400.bin"); // cached now
    EXPECT_EQ(LoaderBar::GetProgress(), 400);
    EXPECT_EQ(Frames(), start + 1) << "a cached read draws nothing";

    Read("loader/missing.bin");
    EXPECT_EQ(LoaderBar::GetProgress(), 400);
    EXPECT_EQ(Frames(), start + 2) << "a missing file draws one frame";

    // 400 + 800 would be 1200, so the cap shows. The full fill ends at 0.251 + 0.498 = 0.749 of
    // the width, pixel 749, just past the point checked at 745.
    Read("loader/bytes-800.bin");
    EXPECT_EQ(LoaderBar::GetProgress(), 1000) << "never past the total";
    EXPECT_EQ(Frames(), start + 3);
    ExpectBar({{"filled to the end", 745, 500, true}});

    // A missing file drew a frame while the bar was on, so the unchanged counter after this read
    // is due to the bar being off.
    LoaderBar::Off();
    Read("loader/missing-after.bin");
    EXPECT_EQ(Frames(), start + 3) << "nothing once the bar is off";
}

// The cap holds the progress at 0 of 0, which must come out as no fill: x 300, white at 400 of
// 1000, stays black here.
TEST_F(LoaderBarGl, ATotalOfZeroDrawsTheFrameWithAnEmptyFill) {
    ASSERT_TRUE(LoaderBar::Init("loader/costs-none.csv", GlTestWindow()));
    EXPECT_EQ(LoaderBar::GetTotal(), 0);
    Read("loader/bytes-100.bin");
    EXPECT_EQ(LoaderBar::GetProgress(), 0);
    ExpectBar({{"no fill", 300, 500, false}, {"the frame", 250, 500, true}});
}

TEST_F(LoaderBarGl, AMissingListLeavesTheBarOff) {
    const uint32_t start = Frames();
    EXPECT_FALSE(LoaderBar::Init("loader/no-such-list.csv", GlTestWindow()));
    EXPECT_FALSE(LoaderBar::IsOn());
    // No other test here reads this file, so a cached read cannot explain the unchanged counter.
    Read("loader/bytes-off.bin");
    EXPECT_EQ(Frames(), start);
}

// A program's include read draws a bar frame, and that frame builds the
// bar's own programs (released here, as before the built-ins are created):
// the build in progress keeps its assembly and its errors.
TEST_F(LoaderBarGl, AProgramBuiltAcrossABarFrameKeepsItsAssemblyAndErrors) {
    // Declared before the programs attached to it, the owner is destroyed after them.
    ValueBufferOwner owner;
    shShader2D drawn, failing;
    for (shShader2D* program : {&drawn, &failing}) owner.Attach(*program);
    // Every read but the includes' happens before the bar is on.
    drawn.LoadStageFile(SHADER_ID_Vertex, shShader::kDefaultVertexFile, false);
    LoadTestStage(drawn, SHADER_ID_Fragment, "shader/test/reentry/include.fs");
    LoadTestStage(failing, SHADER_ID_Vertex, "shader/test/reentry/broken.vs");
    LoadTestStage(failing, SHADER_ID_Fragment, "shader/test/reentry/include_after_broken_vertex.fs");
    ASSERT_TRUE(LoaderBar::Init("loader/costs-1000.csv", GlTestWindow()));

    // Without this release the bar could draw with programs it already has, and no build would run
    // inside Compile.
    ReleaseBuiltinShaders();
    uint32_t start = Frames();
    EXPECT_TRUE(drawn.Compile()) << shShader::GetErrorText();
    EXPECT_EQ(Frames(), start + 1) << "the include's read drew a frame";
    TestTarget target(16, 16);
    drawn.Begin();
    drawn.DrawQuad();
    drawn.End();
    // 64, 128 and 191 are 0.25, 0.5 and 0.75 of 255, rounded.
    EXPECT_PIXEL_NEAR(target.Pixel(8, 8), 64, 128, 191, 255);

    // The frame above built the bar's programs again, so they are released once more for the
    // failing build.
    ReleaseBuiltinShaders();
    start = Frames();
    {
        GlErrorsExpected compileErrors; // Mesa also reports compile errors as debug messages
        testing::internal::CaptureStdout(); // the failed build's log
        EXPECT_FALSE(failing.Compile()) << "the vertex stage's error outlives the frame's builds";
        testing::internal::GetCapturedStdout();
    }
    EXPECT_EQ(Frames(), start + 1);
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the text begins with the vertex stage's error.
    EXPECT_EQ(shShader::GetErrorText().rfind("Vertex Shader:\n", 0), 0u) << shShader::GetErrorText();
}
