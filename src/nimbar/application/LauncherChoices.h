#pragma once
// What the viewer picks in the launcher, apart from the widgets that show it:
// the initial choices read from a working line, the clamps each frame applies
// to a custom size, and the command line the choices compose. Pure functions:
// tested without a window.
//
//   Launcher::Choices choices = Launcher::ReadChoices(storedLine + " " + arguments);
//   // each frame, for the custom size: ClampCustomWidth, the SizeX field,
//   // FollowCustomHeight, the SizeY field; then
//   std::string line = Launcher::ComposeLine(choices);     // " -win -size1000x750 -ratio4/3 -nosync"
#include <string>

namespace Launcher {

// The "##Render Size" list; item 0 is the custom size, the others add the
// option between their parentheses.
constexpr int kSizeItemCount = 8;
extern const char* const kSizeItems[kSizeItemCount];
// The "(add black borders)" list; item 0 forces no ratio.
constexpr int kRatioItemCount = 5;
extern const char* const kRatioItems[kRatioItemCount];

// The custom size's limits, the main window's size limits.
constexpr int kMinCustomWidth = 640, kMaxCustomWidth = 3840;
constexpr int kMinCustomHeight = 480, kMaxCustomHeight = 2160;

struct Choices {
    bool fullScreen = true;   // "Render Fullscreen"
    bool verticalSync = true; // "Render VSync"
    int sizeChoice = 6;       // index into kSizeItems; 0 = custom size
    int customWidth = 1920;   // pixels, used by the custom size
    int customHeight = 1080;  // pixels, used by the custom size
    int ratioChoice = 0;      // index into kRatioItems; 0 = free ratio
};

// Size options of `line`: returns the preset number 1..7 (the preset latest in
// the list wins), 6 with 1920 x 1080 when "-size" is absent, and 0 for the free
// form "-size<W>x<H>" (or when no "x" lies inside it: then 1920 x 1080 stay).
// Free-form numbers saturate at the int range.
int ParseSizeOption(const std::string& line, int& width, int& height);

// Ratio options of `line`: 1..4 for 16/10, 16/9, 21/9, 4/3 (latest wins), 0 and
// a ratio of 0 when none is present.
int ParseRatioOption(const std::string& line, float& ratio);

// The choices a launcher opens with: full screen unless "-win", vertical sync
// unless "-nosync", the size and ratio options (a free-form size fills the
// custom size unclamped; the first frame clamps it).
Choices ReadChoices(const std::string& workingLine);

// The aspect a forced ratio gives the custom size; 0 for the free ratio (and an index out of the list).
float RatioAspect(int ratioChoice);

// Before the SizeX field: the custom width into 640..3840.
void ClampCustomWidth(Choices& choices);
// Before the SizeY field: under a forced ratio the height follows the width;
// then into 480..2160.
void FollowCustomHeight(Choices& choices);

// Window part, size part, ratio part and sync part, each with a leading blank
// (" -win -size1000x750 -ratio4/3 -nosync"); full screen with vertical sync
// adds nothing for either.
std::string ComposeLine(const Choices& choices);

} // namespace Launcher
