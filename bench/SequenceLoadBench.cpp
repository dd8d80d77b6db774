// Reading a sequence file, playing one frame of it and tearing it down, for
// three shapes a hostile or careless file may take, at 1 MB against 100 KB:
//   frame-time tracks   {"Tracks": [{"Type": 1}, {"Type": 1}, ...]}
//   unmatched FxIn      one track of items whose "Viewport/FxIn" and
//                       "Viewport/FxOut" name no effect
//   legacy items        {"Items": [{"Class": "fxQuiet"}, ...]}: a track per effect
// Near-linear work keeps each ratio near 10 (goal: at most 15). Afterwards
// the allocation peak of each 1 MB file is printed (goal: at most 200 MB),
// counted by this program's own operator new and delete.
#include "BenchRatio.h"

#include "nimbar/sequence/Sequence.h"
#include "nimbar/effects/framework/FxClass.h"
#include "nimbar/effects/framework/FxRegistry.h"
#include "nimbar/core/JsonRead.h"
#include "nimbar/core/Log.h"
#include "support/TestProcess.h"

#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>

// ---------------------------------------------------------------------------
// Allocation peak: every operator new and delete of the process passes here.

namespace {

std::atomic<size_t> liveBytes{0};
std::atomic<size_t> peakBytes{0};

void* CountedAllocate(size_t size) {
    void* memory = std::malloc(size ? size : 1);
    if (!memory) throw std::bad_alloc();
    const size_t now = liveBytes += malloc_usable_size(memory);
    size_t peak = peakBytes.load(std::memory_order_relaxed);
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
    }
    return memory;
}

void CountedFree(void* memory) {
    if (!memory) return;
    liveBytes -= malloc_usable_size(memory);
    std::free(memory);
}

} // namespace

void* operator new(size_t size) { return CountedAllocate(size); }
void* operator new[](size_t size) { return CountedAllocate(size); }
void operator delete(void* memory) noexcept { CountedFree(memory); }
void operator delete[](void* memory) noexcept { CountedFree(memory); }
void operator delete(void* memory, size_t) noexcept { CountedFree(memory); }
void operator delete[](void* memory, size_t) noexcept { CountedFree(memory); }

namespace {

// ---------------------------------------------------------------------------
// The files

constexpr size_t kSmallFile = 100 * 1024;
constexpr size_t kLargeFile = 1024 * 1024;
constexpr float kFrameStep = 1.0f / 60.0f;

struct Shape {
    const char* name;
    const char* head;    // up to the first element
    const char* element; // repeated, comma separated, until the file has its size
    const char* tail;
};

// An effect that starts switched off: a frame moves its clock and stops
// before any GL work, and the file needs no property to say so.
class fxQuiet : public FxClass<fxQuiet, fxBase> {
public:
    static constexpr const char* kClassName = "fxQuiet";
    explicit fxQuiet(FxClassInfo* info) : FxClass(info) { Enabled = false; }
};

const Shape kFrameTimeTracks{"frame-time tracks", R"({"Tracks": [)", R"({"Type": 1})", "]}"};
const Shape kUnmatchedFxIn{
    "unmatched FxIn", R"({"Tracks": [{"Items": [)",
    R"({"FX": {"Class": "fxQuiet", "Properties": {"Viewport/FxIn": "None", "Viewport/FxOut": "No.in"}}})", "]}]}"};
const Shape kLegacyItems{"legacy items", R"({"Items": [)", R"({"Class": "fxQuiet"})", "]}"};

std::string MakeFile(const Shape& shape, size_t size) {
    std::string text = shape.head;
    const std::string element = shape.element;
    while (text.size() + element.size() + 1 + std::char_traits<char>::length(shape.tail) <= size) {
        if (text.size() > std::char_traits<char>::length(shape.head)) text += ',';
        text += element;
    }
    return text + shape.tail;
}

// Read, start, one frame, teardown: what a player does with the file.
void LoadPlayAndClear(const std::string& text) {
    Json::Value document;
    JsonRead::ParseKeepingPartial(text, document);
    Sequence sequence(0);
    sequence.Parse(document, true, false);
    document = Json::Value();
    sequence.StartPlaying();
    sequence.Update(kFrameStep);
    Log::Get().Clear();
}

void RunShape(benchmark::State& state, const Shape& shape, size_t size) {
    const std::string text = MakeFile(shape, size);
    for (auto _ : state) LoadPlayAndClear(text);
}

void BM_FrameTimeTracks1MB(benchmark::State& state) { RunShape(state, kFrameTimeTracks, kLargeFile); }
void BM_FrameTimeTracks100KB(benchmark::State& state) { RunShape(state, kFrameTimeTracks, kSmallFile); }
void BM_UnmatchedFxIn1MB(benchmark::State& state) { RunShape(state, kUnmatchedFxIn, kLargeFile); }
void BM_UnmatchedFxIn100KB(benchmark::State& state) { RunShape(state, kUnmatchedFxIn, kSmallFile); }
void BM_LegacyItems1MB(benchmark::State& state) { RunShape(state, kLegacyItems, kLargeFile); }
void BM_LegacyItems100KB(benchmark::State& state) { RunShape(state, kLegacyItems, kSmallFile); }

void PrintPeakMemory(const Shape& shape) {
    const std::string text = MakeFile(shape, kLargeFile);
    const size_t before = liveBytes.load();
    peakBytes = before;
    LoadPlayAndClear(text);
    const double megabytes = static_cast<double>(peakBytes.load() - before) / (1024.0 * 1024.0);
    std::printf("peak memory %s 1 MB file = %.0f MB (goal: at most 200) %s\n", shape.name, megabytes,
                megabytes <= 200.0 ? "met" : "NOT met");
}

} // namespace

BENCHMARK(BM_FrameTimeTracks1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameTimeTracks100KB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnmatchedFxIn1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnmatchedFxIn100KB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LegacyItems1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LegacyItems100KB)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // The allocator keeps what it was given: otherwise it hands a large file's
    // tens of megabytes back to the system after each run and takes them again,
    // page by page, in the next, while a small file's few stay; the ratio would
    // then weigh those page faults instead of the reading.
    mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
    mallopt(M_MMAP_THRESHOLD, std::numeric_limits<int>::max());
    StartTestProcess(argc, argv);
    FxRegistry::GetInstance().Add(fxQuiet::DeclareAttributes());
    for (const Shape* shape : {&kFrameTimeTracks, &kUnmatchedFxIn, &kLegacyItems}) PrintPeakMemory(*shape);
    return RunAndPrintRatio(argc, argv,
                            {{"BM_FrameTimeTracks1MB", "BM_FrameTimeTracks100KB", 15.0},
                             {"BM_UnmatchedFxIn1MB", "BM_UnmatchedFxIn100KB", 15.0},
                             {"BM_LegacyItems1MB", "BM_LegacyItems100KB", 15.0}});
}
