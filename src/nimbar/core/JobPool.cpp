#include "nimbar/core/JobPool.h"

#include <utility>

JobPool& JobPool::Get() {
    static JobPool pool;
    return pool;
}

JobPool::JobPool() {
    workers.reserve(kWorkerCount);
    try {
        for (int i = 0; i < kWorkerCount; ++i) workers.emplace_back(&JobPool::WorkerLoop, this);
    } catch (...) {
        // The workers already running must be joined before the error leaves,
        // or their threads' destructors would end the process unexplained.
        StopAndJoin();
        throw;
    }
}

JobPool::~JobPool() { StopAndJoin(); }

void JobPool::StopAndJoin() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stop = true;
        wake.notify_all();
    }
    for (std::thread& worker : workers) worker.join();
}

void JobPool::Post(Job job) {
    std::lock_guard<std::mutex> lock(mutex);
    queue.push_back(std::move(job));
    wake.notify_one();
}

void JobPool::WorkerLoop() {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, [this] { return stop || !queue.empty(); });
            // Only a stopped pool wakes a worker to an empty queue.
            if (queue.empty()) return;
            job = std::move(queue.front());
            queue.pop_front();
        }
        job();
    }
}
