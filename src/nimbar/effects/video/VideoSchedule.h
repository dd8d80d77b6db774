#pragma once
// When the clips of a video effect get decode steps.
//
// Each update every clip's countdown falls by h (the effect's time step times
// "ScaleTime"); then, at most eight times, the clip with the smallest
// countdown among those not busy (no queued job) and not yet chosen is taken
// while its countdown is at most 0: it gets s = min(4, lateness / frame
// duration) + 1 steps, s a whole number, and its countdown becomes the time
// to its next picture. A still (frame duration 0) is taken once with 5 steps
// and never again. A non-finite h counts as 0, so no countdown turns NaN.
#include <cstdint>
#include <span>
#include <vector>

struct VideoClipTiming {
    float frameDuration = 0.0f; // seconds; 0 for a still
    float countdown = 0.0f;     // seconds until due
    bool busy = false;          // a job of it is queued or running
};

struct VideoDecodeOrder {
    int clip = 0;  // index into the timings
    int steps = 0; // 1..5
};

constexpr int kVideoMaxOrdersPerUpdate = 8;
constexpr int kVideoMaxStepsPerJob = 5;

std::vector<VideoDecodeOrder> ScheduleDecodeSteps(std::span<VideoClipTiming> clips, float h);

// The clip-time step of one update: the effect's step, or the wall clock's
// with "SystemTime", never below 0, times "ScaleTime"; non-finite gives 0.
float ClipTimeStep(double step, float scaleTime);

// Decode steps that bring a clip to picture `startFrame` at the start: two a
// picture, in 64 bits; past the first loop reduced modulo the loop's length
// (2 x pictures + 1 with the restart, 2 for a still), which leaves the same
// picture in the cell. 0 for a start frame of 0 or less.
int PreRollSteps(int startFrame, int pictureCount, bool isAnimation);

// The clip clock of a video effect: each update's h, and the hold of the
// first pictures ("First Frame Duration"): while it lasts, h is 0 and only
// clips that have shown nothing get steps, so each shows its first picture
// at once and advances only after that many seconds of the effect's time
// (the unscaled step). With "SystemTime" the step is the wall clock's since
// the previous update, 0 at the first.
class VideoClipClock {
public:
    void Start(float firstFrameDuration);
    // h for this update; `holding` tells whether the first pictures are held.
    float Advance(double effectStep, double now, bool systemTime, float scaleTime, bool& holding);

private:
    double lastClock = -1.0;
    float hold = 0.0f; // seconds left
};
