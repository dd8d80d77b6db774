#include "nimbar/effects/video/VideoWorkers.h"

#include "nimbar/effects/video/VideoClipState.h"
#include "platform/Thread.h"

#include <system_error>

VideoWorkers::ListLock::ListLock(Slot& s) : slot(s) {
    while (slot.listLock.exchange(1, std::memory_order_acquire) != 0) platform::YieldThread();
}

VideoWorkers::ListLock::~ListLock() { slot.listLock.store(0, std::memory_order_release); }

VideoWorkers::VideoWorkers(int startable) : startableThreads(startable) {}

VideoWorkers::~VideoWorkers() { Stop(); }

VideoWorkers& VideoWorkers::Shared() {
    static VideoWorkers workers;
    return workers;
}

bool VideoWorkers::Start() {
    for (int i = 0; i < kSlotCount; ++i) {
        Slot& slot = slots[static_cast<size_t>(i)];
        if (slot.thread.joinable()) continue;
        slot.stop.store(false);
        try {
            if (i >= startableThreads) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
            slot.thread = std::thread(&VideoWorkers::WorkerLoop, this, i);
        } catch (const std::system_error&) {
            slot.stop.store(true);
            Stop();
            return false;
        }
    }
    running.store(true);
    return true;
}

void VideoWorkers::Enqueue(int slotIndex, VideoClipState* clip, int steps) {
    if (!clip || steps <= 0 || slotIndex < 0 || slotIndex >= kSlotCount) return;
    Slot& slot = slots[static_cast<size_t>(slotIndex)];
    {
        const std::lock_guard<std::mutex> hold(slot.mutex);
        const ListLock list(slot);
        // A listed clip (count above 0) is never linked a second time.
        if (slot.stop.load() || clip->stepsToRun.load() > 0) return;
        clip->stepsToRun.store(steps);
        clip->next = nullptr;
        VideoClipState** tail = &slot.head;
        while (*tail) tail = &(*tail)->next;
        *tail = clip;
    }
    slot.wake.notify_all();
}

bool VideoWorkers::IsListEmpty(Slot& slot) {
    const ListLock list(slot);
    return slot.head == nullptr;
}

void VideoWorkers::WaitForEmptyLists() {
    for (;;) {
        bool empty = true;
        for (Slot& slot : slots) empty = empty && IsListEmpty(slot);
        if (empty) return;
        platform::YieldThread();
    }
}

void VideoWorkers::Stop() {
    for (Slot& slot : slots) {
        {
            const std::lock_guard<std::mutex> hold(slot.mutex);
            const ListLock list(slot);
            slot.stop.store(true);
        }
        slot.wake.notify_all();
        if (slot.thread.joinable()) slot.thread.join();
        EmptyList(slot);
    }
    running.store(false);
}

// Jobs abandoned by a stop leave the list with their counts cleared.
void VideoWorkers::EmptyList(Slot& slot) {
    const ListLock list(slot);
    while (VideoClipState* job = slot.head) {
        slot.head = job->next;
        job->next = nullptr;
        job->stepsToRun.store(0);
    }
}

bool VideoWorkers::IsRunning() const { return running.load(); }

void VideoWorkers::WorkerLoop(int slotIndex) {
    Slot& slot = slots[static_cast<size_t>(slotIndex)];
    std::unique_lock<std::mutex> hold(slot.mutex);
    for (;;) {
        // Enqueue appends holding the mutex, so no job slips in between this
        // test and the wait.
        slot.wake.wait(hold, [&] { return slot.stop.load() || !IsListEmpty(slot); });
        if (slot.stop.load()) return;
        VideoClipState* job = nullptr;
        {
            const ListLock list(slot);
            job = slot.head;
        }
        hold.unlock(); // decode without the mutex: Enqueue stays quick
        RunJobs(slot, job);
        hold.lock();
    }
}

// Runs the list from `job` on: each job's steps, then it leaves the list with
// its count cleared; a job appended meanwhile is found through the link.
void VideoWorkers::RunJobs(Slot& slot, VideoClipState* job) {
    while (job) {
        for (int left = job->stepsToRun.load(); left > 0; --left) {
            DecodeDueFrames(*job);
            if (left > 1) job->stepsToRun.store(left - 1);
        }
        if (slot.stop.load()) return; // Stop clears the list after the join
        const ListLock list(slot);
        slot.head = job->next;
        job->next = nullptr;
        job->stepsToRun.store(0);
        job = slot.head;
    }
}
