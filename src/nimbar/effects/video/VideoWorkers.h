#pragma once
// Eight worker threads that run the decode steps of video clips, shared by
// every video effect.
//
//   VideoWorkers& workers = ...;               // one set for the process
//   if (!workers.IsRunning()) workers.Start(); // false: decode inline instead
//   workers.Enqueue(slot, &clip, steps);       // the clip's steps on worker `slot`
//   workers.WaitForEmptyLists();               // every queued step has run
//   workers.Stop();                            // joins the workers
//
// Each slot has a job list of clip states. A job stays at the head of its
// list while it runs and leaves only after its last step, when its count is
// cleared in the same hold of the list lock: a clip with a count above 0 is
// listed, and is never queued again nor stepped by anyone else. Stop lets a
// running job finish its step, joins each worker, then empties each list and
// clears the counts of the jobs it held, so waits end and nothing stale runs
// after the next Start. Slots start stopped; Enqueue on a stopped slot does
// nothing. Start, Enqueue, the wait and Stop may come from different threads.
#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

struct VideoClipState;

class VideoWorkers {
public:
    static constexpr int kSlotCount = 8;

    // Threads past `startableThreads` fail to start, as when the system
    // refuses one (tests).
    explicit VideoWorkers(int startableThreads = kSlotCount);
    // Stops and joins running workers (a joinable thread would end the process).
    ~VideoWorkers();
    VideoWorkers(const VideoWorkers&) = delete;
    VideoWorkers& operator=(const VideoWorkers&) = delete;

    // The process's set, shared by every video effect: built at its place
    // among the engine's globals, destroyed at exit.
    static VideoWorkers& Shared();

    // Launches the eight workers; when one cannot start, stops the others
    // and returns false.
    bool Start();
    void Enqueue(int slot, VideoClipState* clip, int steps);
    void WaitForEmptyLists();
    void Stop();
    bool IsRunning() const;

    void WorkerLoop(int slot);

private:
    struct Slot {
        std::thread thread;
        std::atomic<int> listLock{0};
        std::mutex mutex;
        std::condition_variable wake;
        std::atomic<bool> stop{true};
        VideoClipState* head = nullptr; // under the list lock
    };

    // The list lock: a spin on an atomic that yields between attempts, held
    // for a few pointer operations only.
    class ListLock {
    public:
        explicit ListLock(Slot& slot);
        ~ListLock();
        ListLock(const ListLock&) = delete;
        ListLock& operator=(const ListLock&) = delete;

    private:
        Slot& slot;
    };

    bool IsListEmpty(Slot& slot);
    void RunJobs(Slot& slot, VideoClipState* job);
    void EmptyList(Slot& slot);

    std::array<Slot, kSlotCount> slots;
    int startableThreads;
    std::atomic<bool> running{false};
};
