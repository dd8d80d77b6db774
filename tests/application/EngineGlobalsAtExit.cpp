// The engine's globals in a program that links them as the production does,
// through the application. It prints how many threads the process had when
// main began (the job pool's workers start before main), queues eight jobs of
// 20 ms that each read the data folder, and returns from main. The folder is
// a global built before the pool, so destroyed only after the pool has run
// every job; it is long enough to live on the heap, where the sanitizer run
// would catch a read after its destructor.
// With the argument "video" it also starts the video workers and returns
// with them waiting: their slots, among the globals, join them at exit.
// Run by EngineGlobals.* (EngineGlobalsTest.cpp).
#include "nimbar/application/Application.h"
#include "nimbar/core/FileSystem.h"
#include "nimbar/core/JobPool.h"
#include "nimbar/effects/video/VideoWorkers.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const auto threads = std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator());
    std::printf("threads when main began: %d\n", static_cast<int>(threads));
    // Referenced as the production references it; never called here.
    if (argc > 99) Application::Get().Init(AppSettings());

    if (argc > 1 && std::strcmp(argv[1], "video") == 0) {
        const bool started = VideoWorkers::Shared().Start();
        std::printf("video workers running: %d\n", started && VideoWorkers::Shared().IsRunning() ? 1 : 0);
    }

    FileSystem::SetDataFolder(std::string(64, 'd'));
    for (int i = 0; i < 8; ++i)
        JobPool::Get().Post([i] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::printf("job %d read a folder name of %zu characters\n", i, FileSystem::GetDataFolder().size());
            std::fflush(stdout);
        });
    return 0;
}
