/*
 * Keeps measured frame durations per tick, from JSON through to the bar graph and back. Load only
 * collects samples in `readSamples`; ApplySamples then turns them into the dense `samples` array,
 * which DrawTimeline and Save read. Until ApplySamples has run, loaded samples are neither drawn
 * nor saved. The constructor and destructor keep a shared list of live tracks, in which each track
 * knows its own index.
 */
#include "nimbar/sequence/SequenceTrackFps.h"

#include "nimbar/sequence/SequenceJson.h"
#include "nimbar/sequence/TimelineCanvas.h"
#include "nimbar/core/JsonRead.h"
#include "nimbar/core/JsonWrite.h"
#include "nimbar/core/Log.h"

#include <algorithm>
#include <cmath>

namespace {

std::vector<SequenceTrackFps*>& Registry() {
    static std::vector<SequenceTrackFps*> tracks;
    return tracks;
}

// The bar graph's scale: frames per second at which a bar is full, red, green, and gone.
constexpr float kFullBarFps = 30.0f;
constexpr float kGreenFps = 60.0f;
constexpr float kNoBarFps = 90.0f;
// Space kept free above the bars, pixels.
constexpr float kTopMargin = 3.0f;

// Components must already lie in 0 .. 255: nothing is masked, so a larger value would spill into
// the next byte.
uint32_t PackColor(int red, int green, int blue, int alpha) {
    return static_cast<uint32_t>(red) | static_cast<uint32_t>(green) << 8 | static_cast<uint32_t>(blue) << 16 |
           static_cast<uint32_t>(alpha) << 24;
}

} // namespace

const std::vector<SequenceTrackFps*>& SequenceTrackFps::GetAll() { return Registry(); }

// The list's size before push_back is the index this track is about to get.
SequenceTrackFps::SequenceTrackFps() : listIndex(Registry().size()) {
    type = SequenceTrackType_FrameTime;
    Registry().push_back(this);
}

// The last track takes this one's place: a timeline of many frame-time tracks
// is torn down in time linear in their count, not in its square.
SequenceTrackFps::~SequenceTrackFps() {
    std::vector<SequenceTrackFps*>& list = Registry();
    SequenceTrackFps* last = list.back();
    // With A, B, C listed, destroying A puts C at index 0 and leaves C, B. If this track is itself
    // the last, both assignments change nothing and pop_back removes it.
    list[listIndex] = last;
    last->listIndex = listIndex;
    list.pop_back();
}

void SequenceTrackFps::DrawTimeline(TimelineCanvas& canvas, float x0, float y0, float x1, float y1,
                                    int32_t firstTick, float ticksPerPixel) {
    // A view wider than the int range of ticks, or a NaN, draws nothing.
    constexpr float kLargestView = 1e12f;
    // Written as a negated whole because comparisons with NaN are false; the bounds also keep the
    // casts to int64_t below in range.
    if (!(ticksPerPixel > 0.0f && ticksPerPixel < kLargestView && x1 > x0 && (x1 - x0) * ticksPerPixel < kLargestView))
        return;
    canvas.PushClipRect(x0, y0, x1, y1);
    const int64_t first = firstTick;
    const int64_t last = first + static_cast<int64_t>((x1 - x0) * ticksPerPixel) + 1;
    // Each bar covers at least one pixel's worth of ticks: 2.5 ticks per pixel gives groups of 3,
    // and a zoomed-in view of 0.2 gives one bar per tick.
    const int64_t group = std::max<int64_t>(static_cast<int64_t>(std::ceil(ticksPerPixel)), 1);
    const float pixelsPerTick = (x1 - x0) / static_cast<float>(last - first);
    const float top = y0 + kTopMargin;
    const int64_t count = static_cast<int64_t>(samples.size());
    for (int64_t tick = std::max<int64_t>(first, 0); tick < last && tick < count; tick += group) {
        const int64_t end = std::min(tick + group, count);
        const float longest = *std::max_element(samples.begin() + tick, samples.begin() + end);
        if (!(longest > 0.0f)) continue;
        const float fps = 1.0f / longest;
        // `height` is the share left empty above the bar. At 45 frames per second it is 0.25, so
        // the bar fills the lower three quarters, and `green` is 0.5, an even mix of red and
        // green.
        const float height = std::clamp((fps - kFullBarFps) / (kNoBarFps - kFullBarFps), 0.0f, 1.0f);
        const float green = std::clamp((fps - kFullBarFps) / (kGreenFps - kFullBarFps), 0.0f, 1.0f);
        const float left = x0 + static_cast<float>(tick - first) * pixelsPerTick;
        const float right = x0 + static_cast<float>(tick + group - first) * pixelsPerTick;
        const float barTop = top + height * (y1 - top);
        canvas.AddRectFilled(left, barTop, right, y1,
                             PackColor(static_cast<int>((1.0f - green) * 255.0f), static_cast<int>(green * 255.0f), 0,
                                       enabled ? 255 : 128));
        // The tooltip names the group's first tick, but its rate comes from the group's longest
        // frame, which may be a later tick.
        if (canvas.IsMouseOver(left, barTop, right, y1))
            canvas.SetTooltip(FormatString("Frame %d\n%.1f FPS", static_cast<int>(tick), fps));
    }
    canvas.PopClipRect();
}

void SequenceTrackFps::Load(const Json::Value& json, Sequence& owner) {
    SequenceTrack::Load(json, owner);
    readSamples.clear();
    unreadableTicks = 0;
    const Json::Value* list = JsonRead::Array(json, "Fps");
    if (!list) return;
    for (const Json::Value& element : *list) {
        ReadSample sample{0, 0.0f};
        // A missing "f" leaves tick 0, while one that is present but unreadable is counted for
        // ApplySamples to report. A missing "dt" leaves 0, and the sample is dropped uncounted.
        if (JsonRead::Member(element, "f") && !SequenceJson::ReadNumber(element, "f", sample.tick)) {
            ++unreadableTicks;
            continue;
        }
        SequenceJson::ReadNumber(element, "dt", sample.duration);
        if (sample.duration > 0.0f && sample.tick >= 0) readSamples.push_back(sample);
    }
}

// An end tick of -1 gives 0, so no sample is kept; 5000000 gives 4194304.
int32_t SequenceTrackFps::GetSampleLimit(int32_t endTick) { return std::clamp(endTick, 0, kMaxSamples); }

// Call once per Load: the collected samples are used up, so a second call would leave `samples`
// empty. With limit 100 and samples of 0.02 and 0.03 at tick 3 and one at tick 250, the array gets
// 4 entries, entry 3 holds 0.03, and 1 is returned.
int SequenceTrackFps::ApplySamples(int32_t limit) {
    int32_t largest = -1;
    int ignored = unreadableTicks;
    for (const ReadSample& s : readSamples) {
        if (s.tick < limit)
            largest = std::max(largest, s.tick);
        else
            ++ignored;
    }
    // Sized by the largest tick found, not by the limit, so a short recording on a long timeline
    // stays small. With no sample below the limit, `largest` is -1 and the array is empty.
    samples.assign(static_cast<size_t>(largest + 1), 0.0f);
    for (const ReadSample& s : readSamples)
        if (s.tick < limit) samples[static_cast<size_t>(s.tick)] = std::max(samples[static_cast<size_t>(s.tick)], s.duration);
    readSamples.clear();
    readSamples.shrink_to_fit();
    unreadableTicks = 0;
    return ignored;
}

void SequenceTrackFps::Save(Json::Value& json) const {
    SequenceTrack::Save(json);
    // Written afresh: an object saved into before keeps no old samples, and
    // an "Fps" that is no array is replaced instead of appended to.
    Json::Value list(Json::arrayValue);
    for (size_t tick = 0; tick < samples.size(); ++tick) {
        // Ticks without a sample are left out; ApplySamples fills such gaps with 0 again.
        if (!(samples[tick] > 0.0f)) continue;
        Json::Value sample(Json::objectValue);
        sample["f"] = static_cast<int32_t>(tick);
        sample["dt"] = JsonWrite::Float(samples[tick]);
        list.append(std::move(sample));
    }
    if (list.empty())
        json.removeMember("Fps");
    else
        json["Fps"] = std::move(list);
}

float SequenceTrackFps::GetMaxValue() const { return 0.0f; }

bool SequenceTrackFps::IsEnabled() const { return enabled; }

void SequenceTrackFps::SetEnabled(bool enabled_) { enabled = enabled_; }
