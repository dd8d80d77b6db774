#pragma once
// The window options that start-up reads from the composed command line:
// "-win", "-nosync", the size presets or "-size<W>x<H>", "-ratio<a>/<b>".
// Options are found by plain substring search, so their position does not
// matter. Pure functions: tested without a window.
#include <string>

struct Letterbox;

struct StartupOptions {
    bool fullScreen = true;   // false with "-win"
    bool verticalSync = true; // false with "-nosync"
    int windowWidth = -1;     // pixels
    int windowHeight = -1;    // pixels
    float ratio = 0.0f;       // forced render aspect; 0 = none
};

// One entry of the resolution presets start-up looks up by name ("1280x720").
struct ResolutionPreset {
    const char* name;
    float aspect;
    float width;
};

// Finds `name` in the presets; sets width and height (height rounded from the
// aspect and made even) and returns the index, or -1 leaving them unchanged.
int SelectResolutionPreset(const char* name, int& width, int& height);

// Reads every window option of `line` in start-up order.
StartupOptions ReadStartupOptions(const std::string& line);

// The render width kept while a ratio is forced, from which the render height
// follows (width / ratio). It is the window's width, unless the size would
// then leave the launcher's range of 640 x 480 .. 3840 x 2160: then it is the
// nearest width whose derived height stays within the range, so the ratio is
// kept ("-size3840x2160 -ratio4/3" renders at 2880 x 2160, not 3840 x 2880).
// Without a ratio the window's width, which nothing then reads.
float FixedRenderWidth(const StartupOptions& options);

// The letterbox before the window exists: the client area at 0, 0 with the
// requested window size, the fixed render width and the ratio. UpdateViewport
// then gives the render size.
void RequestLetterbox(const StartupOptions& options, Letterbox& box);

// Window systems keep window sides in 16-bit signed coordinates (X11 would
// silently clip a larger request).
constexpr int kLargestWindowSide = 32767;
// Whether a window of this client size may be asked for at all. GLFW aborts
// the process on a negative side and refuses a height of 0, and a side beyond
// kLargestWindowSide cannot be had: such a size fails window creation before
// GLFW is called. A width of 0 is left to GLFW, which reports its own error.
bool IsWindowSizeRequestable(int width, int height);
