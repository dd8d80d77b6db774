// The application started for real (hidden GL under Xvfb), driven frame by
// frame with a hand-made clock.
#include "nimbar/Loader/LoaderBar.h"
#include "nimbar/application/Application.h"
#include "nimbar/application/Launcher.h"
#include "nimbar/core/Log.h"
#include "nimbar/effects/framework/FxClassInfo.h"
#include "nimbar/effects/framework/FxRegistry.h"
#include "nimbar/effects/framework/fxBase.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/sequence/Sequence.h"
#include "platform/Clock.h"
#include "platform/Input.h"
#include "platform/Profiler.h"
#include "platform/SwapInterval.h"
#include "support/ApplicationFixture.h"
#include "support/ChildChecks.h"
#include "support/CountOf.h"
#include "support/GlEnvironment.h"
#include "support/GlReadBack.h"
#include "veltrions/tesmar/Demo.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <string>

namespace {

// Paints the whole current render buffer in a red that tells which of its
// frames it is: the first 60, the second 120, ...
class fxPaintFrame : public fxBase {
public:
    explicit fxPaintFrame(FxClassInfo* info) : fxBase(info) {}
    static FxClassInfo* GetClassInfo() {
        static FxClassInfo info(fxBase::DeclareAttributes(), "fxPaintFrame", &fxPaintFrame::CreateInstance);
        return &info;
    }
    static std::unique_ptr<fxBase> CreateInstance(FxClassInfo* info) { return std::make_unique<fxPaintFrame>(info); }
    static int Level(int frame) { return 60 * frame; }

    void OnUpdate() override {
        ++painted;
        glClearColor(static_cast<float>(Level(painted)) / 255.0f, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    static inline int painted = 0;
};

// A pixel of the picture the window was last given. Mesa's software driver
// presents by copying the back buffer, which keeps the picture (its front
// buffer reads back empty under Xvfb).
std::array<uint8_t, 4> PresentedPixel(int x, int y) { return ReadPixel(0, x, y); }

class MainLoop : public ApplicationFixture {
protected:
    void SetUp() override {
        ApplicationFixture::SetUp();
        PlayTestData(settings);
    }

    // Plays `sequence` the way Application::Run does, with a longer timeline:
    // the timeline file holds no items, so the length set before loading is
    // given back after it.
    void Play(Sequence& sequence) {
        Application& app = Application::Get();
        const int32_t endTick = sequence.endTick;
        app.BeginRun(settings, sequence);
        sequence.endTick = endTick;
        while (!glfwWindowShouldClose(app.window) && frames < 100) app.RunFrame(settings, sequence);
        app.EndRun(sequence);
    }

};

} // namespace

TEST_F(MainLoop, EndTickZeroDrawsAndPresentsOneFrameThenTearsDownOnce) {
    EXPECT_EQ(tesmar::RunDemo(settings), 0);
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(Application::Get().window, nullptr) << "the window is gone on return";
    const std::string log = Log::Get().GetText();
    EXPECT_EQ(CountOf(log, "[Framebuffer] create Default 640x480"), 1);
    EXPECT_EQ(CountOf(log, "[Framebuffer] destroy Default 640x480"), 1);
    // "Default"'s vector display goes with it, its offscreen and glow targets too.
    EXPECT_EQ(CountOf(log, "[Framebuffer] destroy Default.Vector 640x480"), 1);
    EXPECT_EQ(CountOf(log, "[Framebuffer] destroy Default.Vector.glow"), 2);
    int swaps = 0;
    for (const platform::ProfileRecord& r : platform::ProfilerGetRecords()) swaps += r.name == "Swap";
    EXPECT_EQ(swaps, 1) << "the single frame was presented";
}

TEST_F(MainLoop, AGlErrorInAFrameReachesTheTestsErrorCallback) {
    Application::Get().Init(settings);
    Sequence sequence(1);
    sequence.endTick = 6000;
    int errors = 0;
    frameHook = [&errors](int frame) {
        GlErrorsExpected expected;
        glBindFramebuffer(GL_FRAMEBUFFER, 0x7fffffff); // no such framebuffer
        errors = expected.Count();
        if (frame == 1) platform::SimulateEscapeTap();
    };
    Play(sequence);
    EXPECT_EQ(errors, 1) << "without the callback on the main window's context, errors pass unseen";
}

TEST_F(MainLoop, TheFirstPictureShownIsBlackWhateverTheWindowHeld) {
    Application& app = Application::Get();
    app.Init(settings);
    // Xvfb hands out black buffers; a driver may leave anything in them: red here.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, 640, 480);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glfwSwapBuffers(app.window);
    glClear(GL_COLOR_BUFFER_BIT);
    app.CreateDefaultBuffer();
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{320, 240}, std::pair{639, 479}})
        EXPECT_PIXEL_NEAR(PresentedPixel(x, y), 0, 0, 0, 255);
    Sequence nothing(1);
    app.EndRun(nothing);
}

TEST_F(MainLoop, CapsTheTimeStepAtATenthOfASecond) {
    Application::Get().Init(settings);
    Sequence sequence(1);
    sequence.endTick = 6000;
    step = 0.5; // a stall of half a second between frames
    frameHook = [](int frame) {
        if (frame == 4) platform::SimulateEscapeTap();
    };
    Play(sequence);
    EXPECT_EQ(frames, 4);
    EXPECT_FLOAT_EQ(RenderBuffer::Clock.frameStep, 0.1f);
    // The first frame's step is the time since loading ended (0 here), then 0.1 s per frame.
    EXPECT_NEAR(sequence.time, 0.3f, 1e-5f);
}

TEST_F(MainLoop, EscapeClosesTheWindowAfterThatFrameIsPresented) {
    // Escape goes down before the third frame draws: that frame is still
    // drawn and presented, and no other follows.
    PlayTestData(settings, "app/paint.seq");
    settings.registerContent = [registerContent = settings.registerContent](FxRegistry& registry) {
        registerContent(registry);
        if (!registry.FindClass("fxPaintFrame")) registry.Add(fxPaintFrame::GetClassInfo());
    };
    Application& app = Application::Get();
    app.Init(settings);
    Sequence sequence(1);
    ASSERT_TRUE(app.BeginRun(settings, sequence));
    fxPaintFrame::painted = 0;
    while (!glfwWindowShouldClose(app.window) && frames < 10) {
        if (frames == 2) platform::SimulateEscapeTap();
        app.RunFrame(settings, sequence);
    }
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(fxPaintFrame::painted, 3);
    // The window shows the third frame's picture.
    EXPECT_PIXEL_NEAR(PresentedPixel(320, 240), fxPaintFrame::Level(3), 0, 0, 255);
    app.EndRun(sequence);
}

TEST_F(MainLoop, RecreatesDefaultOnceWhenTheClientSizeChanges) {
    Application& app = Application::Get();
    app.Init(settings);
    Sequence sequence(1);
    sequence.endTick = 6000;
    frameHook = [&app](int frame) {
        if (frame == 2) glfwSetWindowSize(app.window, 801, 601);
        if (frame == 8) platform::SimulateEscapeTap();
    };
    Play(sequence);
    EXPECT_EQ(RenderBuffer::Default.GetWidth(), 800) << "rounded down to even";
    EXPECT_EQ(RenderBuffer::Default.GetHeight(), 600);
    EXPECT_EQ(CountOf(Log::Get().GetText(), "[Framebuffer] create Default 800x600"), 1);
}

TEST_F(MainLoop, NoSyncKeepsSwapIntervalZeroAfterLoading) {
    struct Case {
        const char* line;
        int interval;
    };
    // Xvfb offers no tear control, so vertical sync is interval 1.
    for (const Case& c : {Case{" -win -size640x480 -nosync", 0}, Case{" -win -size640x480", 1}}) {
        SCOPED_TRACE(c.line);
        Launcher::HandInComposedLine(c.line);
        Application& app = Application::Get();
        app.Init(settings);
        EXPECT_EQ(app.startSwapInterval, c.interval);
        Sequence sequence(1);
        app.BeginRun(settings, sequence);
        EXPECT_EQ(platform::GetSwapInterval(), c.interval) << "applied again after the loader bar's 0";
        EXPECT_EQ(Log::Get().GetText().find("error"), std::string::npos)
            << "a second start in a new context builds every program afresh\n" << Log::Get().GetText();
        app.EndRun(sequence);
        CloseMainWindow();
        SetUp();
    }
}

TEST_F(MainLoop, RegistersContentAfterTheLoaderBarAndBeforeTheConfiguration) {
    // The loader bar counts a file when it is first read, and the file cache
    // lasts for the process: after an earlier test's start-up the configuration
    // files are cached and count nothing. The child runs this binary afresh up
    // to this statement, with nothing read yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ChildChecks checks;
            bool registered = false;
            settings.registerContent = [&](FxRegistry&) {
                registered = true;
                checks.Expect(LoaderBar::IsOn(), "the loader bar is already up");
                checks.Expect(LoaderBar::GetTotal() == 120, "the load costs are read");
                checks.Expect(LoaderBar::GetProgress() == 0, "no configuration file read yet");
            };
            Application::Get().Init(settings);
            checks.Expect(registered, "the content is registered");
            // Progress counts bytes: the test archive's "VariableConfig.json" holds 71, "SeedConfig.json" 3.
            checks.Expect(LoaderBar::GetProgress() == 71 + 3, "both configuration files read after registering");
            TearDown();
            checks.Exit();
        },
        testing::ExitedWithCode(0), "");
}
