#pragma once
// Starts the application inside the test process, with a hand-made clock:
// each presented frame (the per-frame callback) counts one frame, runs the
// test's hook and advances the clock by `step`. Tests call Application::Init,
// BeginRun and RunFrame themselves (or RunDemo); TearDown closes what Init
// opened, so the next test can start again.
//
//   class MyRun : public ApplicationFixture {
//       void SetUp() override { ApplicationFixture::SetUp(); PlayTestData(settings); }
//   };
#include "nimbar/application/AppSettings.h"

#include <gtest/gtest.h>

#include <functional>

// Wraps the settings' content registration so that it first installs the
// tests' GL error callback on the main window's context.
void InstallGlErrorCallbackAtStartUp(AppSettings& settings);

class ApplicationFixture : public testing::Test {
protected:
    // The production's settings, "-win -size640x480", the clock at `now`, an
    // empty log, no profiler records of earlier tests, and a GL error on the
    // start-up or main-loop path fails the test.
    void SetUp() override;
    void TearDown() override;
    // Closes the main window and its context but keeps the window system's
    // connection, which TearDown closes: a next Init starts in a new context
    // of the same process. (Connecting to Xvfb again right after closing the
    // connection fails now and then.)
    void CloseMainWindow();

    AppSettings settings;
    double now = 10.0;         // what the clock reads
    double step = 1.0 / 60.0;  // seconds per frame
    int frames = 0;            // frames presented so far
    std::function<void(int frame)> frameHook;

private:
    void OnFrame();
};

// The production's own archive, played in steps of 0.1 s (the main loop's
// largest), at 640 x 480 unless a test hands in another line.
class ProductionRunFixture : public ApplicationFixture {
protected:
    void SetUp() override;
};

// Plays `sequenceFile` from the test archive, its loads costed by `loadCostList`.
void PlayTestData(AppSettings& settings, const char* sequenceFile = "app/empty.seq",
                  const char* loadCostList = "app/demo.csv");
