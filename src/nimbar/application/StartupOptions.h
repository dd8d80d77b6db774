#pragma once
// The window options that start-up reads from the composed command line:
// "-win", "-nosync", the size presets or "-size<W>x<H>", "-ratio<a>/<b>".
// Options are found by plain substring search, so their position does not
// matter. Pure functions: tested without a window.
#include <string>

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
