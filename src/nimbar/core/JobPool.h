#pragma once
// A fixed pool of four worker threads that run small jobs off the main thread.
//
//   JobPool::Get().Post([model] { DecodeImage(model); });   // from any thread
//
// The engine's pool is built before main by the engine globals and lives until
// the process exits; its destructor stops the workers only after they have run
// every job still queued. Jobs start in the order they were posted, up to four
// at once, and may finish in any order: a job guards whatever it shares.
//
// Jobs queued when the process exits run after main has returned and after the
// function-local singletons (Log, Application, the effect registry) are gone:
// a job must use none of them, only what it owns or holds alive itself.
//
// Other pools (tests, benchmarks) are made and destroyed like any object; a
// destroyed pool has run every job posted to it.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class JobPool {
public:
    using Job = std::function<void()>;
    static constexpr int kWorkerCount = 4;

    // The process-wide pool (built before main, see EngineGlobals).
    static JobPool& Get();

    // Starts the four workers; they wait for jobs. A thread that cannot be
    // started throws std::system_error: the process does not start.
    JobPool();
    // Stops the workers once the queue is empty and joins them in creation order.
    ~JobPool();
    JobPool(const JobPool&) = delete;
    JobPool& operator=(const JobPool&) = delete;

    // Appends `job` to the queue and wakes one waiting worker.
    void Post(Job job);

private:
    // A worker: takes jobs from the front and runs them outside the lock until
    // the pool stops and the queue is empty.
    void WorkerLoop();
    // Sets the stop flag, wakes every worker and joins those that were started.
    void StopAndJoin();

    std::mutex mutex;              // guards stop and queue
    std::condition_variable wake;  // idle workers wait here
    bool stop = false;
    std::deque<Job> queue;
    std::vector<std::thread> workers;
};
