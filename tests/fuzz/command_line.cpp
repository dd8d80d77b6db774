// The command line: the window options start-up reads, the window-size check
// made before the window system is asked, and the letterbox arithmetic of the
// size and ratio read, for the requested client area and for resized ones.
#include "FuzzSupport.h"
#include "nimbar/application/StartupOptions.h"
#include "nimbar/render/target/Letterbox.h"

#include <cstring>

void fuzz::Setup() {}

void fuzz::Run(const uint8_t* data, size_t size) {
    const StartupOptions options = ReadStartupOptions(fuzz::Text(data, size));
    IsWindowSizeRequestable(options.windowWidth, options.windowHeight);
    Letterbox box;
    RequestLetterbox(options, box);
    box.UpdateViewport();
    // The window system may hand back any size; the tail of the input picks some.
    for (size_t at = 0; at + 8 <= size && at < 64; at += 8) {
        std::memcpy(&box.clientWidth, data + at, 4);
        std::memcpy(&box.clientHeight, data + at + 4, 4);
        box.UpdateViewport();
    }
}
