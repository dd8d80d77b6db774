// The job pool's workers, queue and exit. Also built alone as job_pool_tests,
// the pool's ThreadSanitizer program, so it uses nothing but the pool and the
// subprocess helper.
#include "nimbar/core/JobPool.h"

#include "support/Subprocess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// A door that jobs wait at until the test opens it.
class Gate {
public:
    void Open() {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        changed.notify_all();
    }
    void Wait() {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return open; });
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
};

// Counts the jobs that started, in order, and lets the test wait for a count.
class StartLog {
public:
    void Started(int job) {
        std::lock_guard<std::mutex> lock(mutex);
        order.push_back(job);
        changed.notify_all();
    }
    void WaitForCount(size_t count) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return order.size() >= count; });
    }
    std::vector<int> Order() {
        std::lock_guard<std::mutex> lock(mutex);
        return order;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> order;
};

} // namespace

TEST(JobPool, RunsFourJobsAtOnceAndTheFifthWhenOneEnds) {
    Gate gates[5];
    StartLog log;
    {
        JobPool pool;
        for (int i = 0; i < 5; ++i)
            pool.Post([&, i] {
                log.Started(i);
                gates[i].Wait();
            });
        log.WaitForCount(4);
        // Every worker is held at a gate: the fifth job cannot have started.
        EXPECT_EQ(log.Order().size(), 4u);
        gates[2].Open();
        log.WaitForCount(5);
        EXPECT_EQ(log.Order().back(), 4) << "the fifth starts on the worker the third freed";
        for (Gate& gate : gates) gate.Open();
    }
    std::vector<int> firstFour = log.Order();
    firstFour.pop_back();
    std::sort(firstFour.begin(), firstFour.end());
    EXPECT_EQ(firstFour, (std::vector<int>{0, 1, 2, 3}));
}

TEST(JobPool, RunsEachOfAThousandJobsPostedFromFourThreadsOnce) {
    constexpr int kThreads = 4;
    constexpr int kJobsPerThread = 250;
    std::vector<std::atomic<int>> runs(kThreads * kJobsPerThread);
    {
        JobPool pool;
        std::vector<std::thread> posters;
        for (int t = 0; t < kThreads; ++t)
            posters.emplace_back([&, t] {
                for (int j = 0; j < kJobsPerThread; ++j) pool.Post([&runs, i = t * kJobsPerThread + j] { ++runs[i]; });
            });
        for (std::thread& poster : posters) poster.join();
    } // the destructor waits for the queue to drain
    for (size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i].load(), 1) << "job " << i;
}

TEST(JobPool, ADestroyedPoolRunsTheJobsStillQueued) {
    constexpr int kQueued = 100;
    Gate gate;
    std::atomic<int> ran{0};
    StartLog log;
    auto pool = std::make_unique<JobPool>();
    for (int i = 0; i < JobPool::kWorkerCount; ++i)
        pool->Post([&, i] {
            log.Started(i);
            gate.Wait();
        });
    for (int i = 0; i < kQueued; ++i) pool->Post([&ran] { ++ran; });
    log.WaitForCount(JobPool::kWorkerCount);
    EXPECT_EQ(ran.load(), 0) << "every worker is held, so all are still queued";

    std::atomic<bool> destroying{false};
    std::thread destroyer([&] {
        destroying = true;
        pool.reset();
    });
    while (!destroying) std::this_thread::yield();
    gate.Open();
    destroyer.join();
    EXPECT_EQ(ran.load(), kQueued);
}

TEST(JobPool, TheProcessPoolRunsEveryJobQueuedWhenMainReturns) {
    // The program queues eight jobs of 20 ms that each print a line, and
    // returns from main at once.
    const ProcessResult run = RunProcess("'" NIMBAR_JOB_POOL_AT_EXIT "'");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(run.output.find("job " + std::to_string(i) + " done\n"), std::string::npos) << run.output;
    }
}
