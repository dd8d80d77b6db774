// Copies of the 320x180 noise clip (about 17 KB a picture), one picture each
// per iteration (its two decode steps), queued on the video workers one
// clip a slot and awaited, against the same steps in a row on one thread.
// Goal for 8 copies: at most 0.4 (eight workers, with other processes busy
// on part of the cores); 2 and 4 copies are printed as context.
#include "BenchRatio.h"

#include "effects/video/VideoTestClips.h"
#include "nimbar/effects/video/VideoWorkers.h"

#include <string>
#include <vector>

namespace {

constexpr int kStepsPerPicture = 2;

VideoTestAtlas& Clips(int copies) {
    static std::vector<std::unique_ptr<VideoTestAtlas>> atlases(VideoWorkers::kSlotCount + 1);
    std::unique_ptr<VideoTestAtlas>& atlas = atlases[static_cast<size_t>(copies)];
    if (!atlas) atlas = std::make_unique<VideoTestAtlas>(std::vector<std::string>(static_cast<size_t>(copies), "noise320x180.bpg"), 320, 180);
    return *atlas;
}

void Workers(benchmark::State& state, int copies) {
    VideoTestAtlas& atlas = Clips(copies);
    VideoWorkers workers;
    workers.Start();
    for (auto _ : state) {
        for (int i = 0; i < copies; ++i) workers.Enqueue(i, atlas.clips[static_cast<size_t>(i)].get(), kStepsPerPicture);
        workers.WaitForEmptyLists();
    }
    workers.Stop();
}

void Inline(benchmark::State& state, int copies) {
    VideoTestAtlas& atlas = Clips(copies);
    for (auto _ : state) {
        for (int i = 0; i < copies; ++i) {
            for (int step = 0; step < kStepsPerPicture; ++step) DecodeDueFrames(*atlas.clips[static_cast<size_t>(i)]);
        }
    }
}

void BM_VideoWorkers2(benchmark::State& state) { Workers(state, 2); }
void BM_VideoInline2(benchmark::State& state) { Inline(state, 2); }
void BM_VideoWorkers4(benchmark::State& state) { Workers(state, 4); }
void BM_VideoInline4(benchmark::State& state) { Inline(state, 4); }
void BM_VideoWorkers8(benchmark::State& state) { Workers(state, 8); }
void BM_VideoInline8(benchmark::State& state) { Inline(state, 8); }

} // namespace

BENCHMARK(BM_VideoWorkers2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VideoInline2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VideoWorkers4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VideoInline4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VideoWorkers8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VideoInline8)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    return RunAndPrintRatio(argc, argv,
                            {{"BM_VideoWorkers8", "BM_VideoInline8", 0.4},
                             {"BM_VideoWorkers4", "BM_VideoInline4", 0.0},
                             {"BM_VideoWorkers2", "BM_VideoInline2", 0.0}});
}
