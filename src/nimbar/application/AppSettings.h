#pragma once
// What the production tells the engine about itself. The entry point fills one
// record on its stack and passes it to Application::Init and Application::Run,
// which read it during the whole run: it must outlive both calls.
#include <cstdint>
#include <functional>
#include <string>

class FxRegistry;

struct AppSettings {
    uint8_t runMode = 0;         // 0..3; start-up publishes runModeBit = 1 << runMode
    std::string title;           // launcher and main window title
    std::string dataFolder;      // prefixed to every data path; empty means "."
    std::string dataArchive;     // archive mounted at the file-system root
    std::string loadCostList;    // load-cost list of the loader bar
    int launcherWidth = 600;     // pixels
    int launcherHeight = 500;    // pixels
    int defaultDisplayBits = 0x1000000; // displays of "Default": bit 24 + i creates display i
    int defaultBufferFlags = 1024;      // framebuffer flags of "Default"; start-up adds 0x40000007
    std::function<void(const char* commandLine)> onCommandLine;                      // or empty
    std::function<std::string(const char* processCommandLine)> onDemoOptions;        // or empty
    std::function<void(FxRegistry& registry)> registerContent;                       // or empty
    std::string sequenceFile;    // the timeline Application::Run plays
    std::function<void()> onFrame; // after every buffer swap, or empty
    int playStart = 0;           // first tick of the play range
    int playEnd = -1;            // last tick of the play range; negative = the timeline's end
    bool playRange = false;      // the play range replaces the timeline's loop range
};
