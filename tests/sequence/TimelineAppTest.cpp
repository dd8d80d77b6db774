// The application playing real timelines, frame by frame with a hand-made
// clock: the production's own file from its archive, a play range, and a
// root file that is not there.
#include "nimbar/application/Application.h"
#include "nimbar/sequence/Sequence.h"
#include "nimbar/effects/framework/fxBase.h"
#include "nimbar/core/Log.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "platform/Clock.h"
#include "platform/CommandLine.h"
#include "platform/Input.h"
#include "support/ApplicationFixture.h"
#include "support/TestArchive.h"
#include "veltrions/tesmar/Demo.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

class TimelineRun : public ProductionRunFixture {};

} // namespace

TEST_F(TimelineRun, TheProductionPlaysItsTimelineToTheEndAndReturnsZero) {
    EXPECT_EQ(tesmar::RunDemo(settings), 0);
    // The first frame's step is the time since loading (0 here), then 0.1 s a
    // frame up to the two minutes: 1201 frames, one more when the sum of the
    // steps falls just short of 120 s.
    EXPECT_GE(frames, 1201);
    EXPECT_LE(frames, 1202);
    EXPECT_EQ(Log::Get().GetText().find("[Sequence]"), std::string::npos) << Log::Get().GetText();
}

TEST_F(TimelineRun, TheProductionTimelineStartsAndEndsItems) {
    Application& app = Application::Get();
    app.Init(settings);
    Sequence sequence(1);
    std::vector<int> titleStates; // "Title" spans ticks 120..899: 2 s to 15 s
    frameHook = [&](int) { titleStates.push_back(sequence.FindEffectByName("Title")->state); };
    app.BeginRun(settings, sequence);
    while (!glfwWindowShouldClose(app.window)) app.RunFrame(settings, sequence);
    EXPECT_EQ(sequence.time, 120.0f) << "played to the end tick";
    ASSERT_GE(titleStates.size(), 1201u);
    EXPECT_EQ(titleStates[10], 2) << "1.0 s: not started";
    EXPECT_EQ(titleStates[21], 3) << "2.0 s: playing";
    EXPECT_EQ(titleStates[148], 3) << "14.8 s";
    EXPECT_EQ(titleStates[152], 2) << "15.1 s: stopped";
    EXPECT_EQ(titleStates.back(), 1) << "past the end every effect is back in state 1";
    app.EndRun(sequence);
    EXPECT_TRUE(sequence.tracks.empty());
}

TEST_F(TimelineRun, ThePerFrameCallbackSeesThePlayRangeWrapToItsStart) {
    settings.playRange = true;
    settings.playStart = 120; // 2 s
    settings.playEnd = 240;   // 4 s, within the timeline's 7200 ticks
    Application& app = Application::Get();
    app.Init(settings);
    Sequence sequence(1);
    std::vector<float> times;
    frameHook = [&](int) {
        times.push_back(sequence.time);
        if (times.size() == 40) platform::SimulateEscapeTap();
    };
    app.BeginRun(settings, sequence);
    while (!glfwWindowShouldClose(app.window)) app.RunFrame(settings, sequence);
    app.EndRun(sequence);

    ASSERT_EQ(times.size(), 40u);
    EXPECT_EQ(times.front(), 2.0f) << "the first frame already plays at the start of the range";
    size_t wraps = 0;
    for (size_t i = 0; i < times.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(times[i], 2.0f);
        EXPECT_LE(times[i], 4.0f + 1e-4f);
        if (i > 0 && times[i] < times[i - 1]) {
            ++wraps;
            EXPECT_EQ(times[i], 2.0f);
            EXPECT_GT(times[i - 1], 3.85f);
        }
    }
    EXPECT_EQ(wraps, 1u) << "20 frames of 0.1 s per pass through the range";
}

TEST_F(TimelineRun, AMissingRootSequenceIsLoggedAndEndsTheRunWithExitCodeOne) {
    PlayTestData(settings, "sequence/not-there.seq");
    EXPECT_EQ(tesmar::RunDemo(settings), 1) << "a failure, not a normal end";
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(Application::Get().window, nullptr) << "torn down as after a normal end";
    EXPECT_NE(Log::Get().GetText().find("[Sequence] Couldn't read the sequence file \"sequence/not-there.seq\""),
              std::string::npos)
        << Log::Get().GetText();
}
