// 2,000 jobs of about 10 us of arithmetic each, posted to the job pool and
// awaited with a counter, against four plain threads started for the same
// items, each taking a quarter of them. The ratio is the cost of the pool's
// queue, lock and wake-ups per job. Goal: at most 1.5. As context, the same
// items on one thread give the speed-up the four workers reach.
#include "BenchRatio.h"

#include "nimbar/core/JobPool.h"

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int kItems = 2000;
constexpr int kThreads = 4;
// About 10 us on this kind of machine: a chain of dependent square roots.
constexpr int kStepsPerItem = 2000;

std::vector<float> results(kItems);

void Work(int item) {
    float x = static_cast<float>(item) + 1.0f;
    for (int i = 0; i < kStepsPerItem; ++i) x = std::sqrt(x * 1.0001f + 0.5f);
    results[static_cast<size_t>(item)] = x;
}

// Counts finished jobs; the poster waits until all have.
class Countdown {
public:
    void Reset(int count) { left = count; }
    void Done() {
        if (left.fetch_sub(1) != 1) return;
        std::lock_guard<std::mutex> lock(mutex);
        finished.notify_all();
    }
    void Wait() {
        std::unique_lock<std::mutex> lock(mutex);
        finished.wait(lock, [this] { return left.load() == 0; });
    }

private:
    std::atomic<int> left{0};
    std::mutex mutex;
    std::condition_variable finished;
};

void BM_JobPool(benchmark::State& state) {
    JobPool& pool = JobPool::Get();
    Countdown countdown;
    for (auto _ : state) {
        countdown.Reset(kItems);
        for (int item = 0; item < kItems; ++item)
            pool.Post([item, &countdown] {
                Work(item);
                countdown.Done();
            });
        countdown.Wait();
    }
    benchmark::DoNotOptimize(results.data());
}

void BM_PlainThreads(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([t] {
                for (int item = t; item < kItems; item += kThreads) Work(item);
            });
        for (std::thread& thread : threads) thread.join();
    }
    benchmark::DoNotOptimize(results.data());
}

void BM_OneThread(benchmark::State& state) {
    for (auto _ : state)
        for (int item = 0; item < kItems; ++item) Work(item);
    benchmark::DoNotOptimize(results.data());
}

BENCHMARK(BM_JobPool)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainThreads)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneThread)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunAndPrintRatio(argc, argv,
                            {{"BM_JobPool", "BM_PlainThreads", 1.5}, {"BM_OneThread", "BM_JobPool", 0.0}});
}
