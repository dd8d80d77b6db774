// Queues eight jobs of 20 ms on the process-wide pool and returns from main:
// the pool's exit-time destructor must run them all before the process ends.
// Run by JobPool.TheProcessPoolRunsEveryJobQueuedWhenMainReturns.
#include "nimbar/core/JobPool.h"

#include <chrono>
#include <cstdio>
#include <thread>

int main() {
    for (int i = 0; i < 8; ++i)
        JobPool::Get().Post([i] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::printf("job %d done\n", i);
            std::fflush(stdout);
        });
    return 0;
}
