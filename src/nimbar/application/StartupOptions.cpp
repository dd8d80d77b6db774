/*
 * Turns the composed command line into window options, and those into the letterbox requested
 * before the window exists. The size is settled in steps: the launcher's parser runs first, a
 * named preset overrides it, and a default replaces a width that is still negative. The render
 * width is then derived from the window width and any forced ratio.
 */
#include "nimbar/application/StartupOptions.h"

#include "nimbar/application/Launcher.h"
#include "nimbar/render/target/Letterbox.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {

constexpr ResolutionPreset kPresets[] = {
    {"640x480", 1.3333334f, 640},    {"800x600", 1.3333334f, 800},    {"1280x720", 1.7777778f, 1280},
    {"1600x900", 1.7777778f, 1600},  {"1920x1080", 1.7777778f, 1920}, {"3840x2160", 1.7777778f, 3840},
};

} // namespace

int SelectResolutionPreset(const char* name, int& width, int& height) {
    for (int i = 0; i < static_cast<int>(std::size(kPresets)); ++i) {
        if (std::strcmp(kPresets[i].name, name) != 0) continue;
        // An aspect that is not positive counts as square, which also keeps the division below
        // away from zero.
        const float aspect = kPresets[i].aspect > 0.0f ? kPresets[i].aspect : 1.0f;
        width = static_cast<int>(kPresets[i].width);
        height = static_cast<int>(std::roundf(kPresets[i].width / aspect));
        if (height & 1) --height;
        return i;
    }
    return -1;
}

StartupOptions ReadStartupOptions(const std::string& line) {
    StartupOptions options;
    options.verticalSync = line.find("-nosync") == std::string::npos;
    options.fullScreen = line.find("-win") == std::string::npos;
    Launcher::ParseSizeOption(line, options.windowWidth, options.windowHeight);
    // Each match overwrites the size, so with several the latest in the table wins: "-size1280x720
    // -size640x480" gives 1280 x 720.
    for (const ResolutionPreset& preset : kPresets) {
        if (line.find(std::string("-size") + preset.name) != std::string::npos)
            SelectResolutionPreset(preset.name, options.windowWidth, options.windowHeight);
    }
    if (options.windowWidth < 0) SelectResolutionPreset("1920x1080", options.windowWidth, options.windowHeight);
    Launcher::ParseRatioOption(line, options.ratio);
    return options;
}

float FixedRenderWidth(const StartupOptions& options) {
    const float width = static_cast<float>(options.windowWidth);
    const float ratio = options.ratio;
    // Written as a negation so that a NaN ratio also counts as none.
    if (!(ratio > 0.0f)) return width;
    using namespace Launcher;
    // Whole widths only: the letterbox truncates width / ratio, so the
    // narrowest one is rounded up and the widest one down.
    const float narrowest = std::max(static_cast<float>(kMinCustomWidth), std::ceil(kMinCustomHeight * ratio));
    // For 21/9 the bounds are 1120 (480 * 21/9) and 3840, since 2160 * 21/9 = 5040 exceeds the
    // width limit; a 640 wide window then renders at 1120.
    const float widest = std::min(static_cast<float>(kMaxCustomWidth), std::floor(kMaxCustomHeight * ratio));
    // A ratio no size of the range has keeps the width in the range alone.
    if (narrowest > widest)
        return std::clamp(width, static_cast<float>(kMinCustomWidth), static_cast<float>(kMaxCustomWidth));
    // The early return above guarantees the ordered bounds std::clamp requires.
    return std::clamp(width, narrowest, widest);
}

void RequestLetterbox(const StartupOptions& options, Letterbox& box) {
    box.clientX = box.clientY = 0;
    box.clientWidth = options.windowWidth;
    box.clientHeight = options.windowHeight;
    box.fixedRenderWidth = FixedRenderWidth(options);
    box.ratio = options.ratio;
}

bool IsWindowSizeRequestable(int width, int height) {
    return height > 0 && width <= kLargestWindowSide && height <= kLargestWindowSide;
}
