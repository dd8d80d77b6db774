/*
 * Decides which clips decode now and how many steps each runs, and turns clock readings into clip
 * time. ScheduleDecodeSteps counts all the clips down, then repeatedly picks the most overdue idle
 * one until none is due or the order limit is reached.
 */
#include "nimbar/effects/video/VideoSchedule.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The due clip with the smallest countdown (lowest index on ties), or -1.
int PickDue(std::span<const VideoClipTiming> clips, const std::vector<bool>& chosen) {
    int best = -1;
    for (size_t i = 0; i < clips.size(); ++i) {
        if (clips[i].busy || chosen[i]) continue;
        if (best < 0 || clips[i].countdown < clips[static_cast<size_t>(best)].countdown) best = static_cast<int>(i);
    }
    if (best < 0 || !(clips[static_cast<size_t>(best)].countdown <= 0.0f)) return -1;
    return best;
}

VideoDecodeOrder Order(VideoClipTiming& clip, int index) {
    const float late = -clip.countdown;
    if (!(clip.frameDuration > 0.0f) || !std::isfinite(late)) {
        // A still shows once; a clip infinitely late starts afresh.
        clip.countdown = clip.frameDuration > 0.0f ? clip.frameDuration : std::numeric_limits<float>::infinity();
        return {index, kVideoMaxStepsPerJob};
    }
    // At 0.04 s a picture and 0.1 s late the quotient is 2.5, so 3 steps are ordered, and the
    // countdown becomes 0.04 - 0.02 = 0.02.
    const float quotient = std::clamp(late / clip.frameDuration, 0.0f, float(kVideoMaxStepsPerJob - 1));
    clip.countdown = clip.frameDuration - std::fmod(late, clip.frameDuration);
    return {index, static_cast<int>(quotient) + 1};
}

} // namespace

std::vector<VideoDecodeOrder> ScheduleDecodeSteps(std::span<VideoClipTiming> clips, float h) {
    if (!std::isfinite(h)) h = 0.0f;
    // Busy clips count down too, so their lateness is kept until they can be picked again.
    for (VideoClipTiming& clip : clips) clip.countdown -= h;
    std::vector<VideoDecodeOrder> orders;
    std::vector<bool> chosen(clips.size(), false);
    while (static_cast<int>(orders.size()) < kVideoMaxOrdersPerUpdate) {
        const int pick = PickDue(clips, chosen);
        if (pick < 0) break;
        chosen[static_cast<size_t>(pick)] = true;
        orders.push_back(Order(clips[static_cast<size_t>(pick)], pick));
    }
    return orders;
}

float ClipTimeStep(double step, float scaleTime) {
    const double h = std::max(step, 0.0) * static_cast<double>(scaleTime);
    if (!std::isfinite(h) || h > std::numeric_limits<float>::max()) return 0.0f;
    return static_cast<float>(h);
}

int PreRollSteps(int startFrame, int pictureCount, bool isAnimation) {
    if (startFrame <= 0 || pictureCount <= 0) return 0;
    const int64_t loop = isAnimation ? 2 * int64_t{pictureCount} + 1 : 2;
    int64_t steps = 2 * int64_t{startFrame};
    // Whole loops are dropped, but an exact multiple keeps one full loop. With 10 pictures a loop
    // is 21 steps, the odd one being the restart; frame 25 needs 50 steps, which become 49 % 21 +
    // 1 = 8.
    if (steps > loop) steps = (steps - 1) % loop + 1;
    return static_cast<int>(steps);
}

void VideoClipClock::Start(float firstFrameDuration) {
    lastClock = -1.0;
    hold = std::isfinite(firstFrameDuration) ? std::max(firstFrameDuration, 0.0f) : 0.0f;
}

float VideoClipClock::Advance(double effectStep, double now, bool systemTime, float scaleTime, bool& holding) {
    // The first system-time call after Start has no earlier reading, so it counts as no time
    // passed.
    const double elapsed = systemTime ? (lastClock < 0.0 || !std::isfinite(now) ? 0.0 : now - lastClock) : effectStep;
    lastClock = now;
    holding = hold > 0.0f;
    if (!holding) return ClipTimeStep(elapsed, scaleTime);
    // The hold runs down unscaled, and the call that ends it still returns 0: a hold of 0.04 with
    // steps of 0.03 swallows two calls.
    hold -= ClipTimeStep(elapsed, 1.0f);
    return 0.0f;
}
