/*
 * Translates between the launcher's choices and the text of the command line. ReadChoices searches
 * a line for known options and fills a Choices; ComposeLine writes a Choices back as options in a
 * fixed order. Between the two, the clamping functions keep a custom size within its limits and
 * make its height follow a forced ratio. The label lists and the option tables are linked by
 * position only, so they must be changed together.
 */
#include "nimbar/application/LauncherChoices.h"

#include "nimbar/core/StringHelpers.h"

#include <algorithm>
#include <cmath>

namespace Launcher {

// The text in parentheses is what ComposeLine puts on the command line, so it must match the
// option of the same item in kSizeOptions. Item 0 has none because its size is written from the
// numbers.
const char* const kSizeItems[kSizeItemCount] = {
    "Render Size Custom",
    "Render Size [4/3] 640x480  (-size640x480)",
    "Render Size [4/3] 800x600  (-size800x600)",
    "Render Size [4/3] 1024x768  (-size1024x768)",
    "Render Size [16/9] 1280x720  (-size1280x720)",
    "Render Size [16/9] 1600x900  (-size1600x900)",
    "Render Size [16/9] 1920x1080  (-size1920x1080)",
    "Render Size [16/9] 3840x2160  (-size3840x2160)",
};

const char* const kRatioItems[kRatioItemCount] = {
    "Free Ratio",
    "Forced Ratio 16/10  (-ratio16/10)",
    "Forced Ratio 16/9  (-ratio16/9)",
    "Forced Ratio 21/9  (-ratio21/9)",
    "Forced Ratio 4/3  (-ratio4/3)",
};

namespace {

struct SizeOption {
    const char* option;
    int width;
    int height;
};

// In the order of the size list's items 1..7.
constexpr SizeOption kSizeOptions[] = {
    {"-size640x480", 640, 480},     {"-size800x600", 800, 600},     {"-size1024x768", 1024, 768},
    {"-size1280x720", 1280, 720},   {"-size1600x900", 1600, 900},   {"-size1920x1080", 1920, 1080},
    {"-size3840x2160", 3840, 2160},
};

// In the order of the ratio list's items 1..4.
constexpr float kRatioAspects[] = {1.6f, 1.7777778f, 2.3333333f, 1.3333334f};

// " -size800x600" for a list item: its option with a leading blank; empty for an item without one.
std::string ItemOption(const char* item) {
    const std::string option = ExtractParenthesized(item);
    return option.empty() ? option : " " + option;
}

} // namespace

// Returns the index in the size list: 1 to 7 for a listed size, 0 for a custom one, and 6
// (1920x1080) when the line has no "-size". With several listed sizes the last in table order
// wins, wherever they stand in the line.
int ParseSizeOption(const std::string& line, int& width, int& height) {
    width = 1920;
    height = 1080;
    int result = 0;
    for (int i = 0; i < 7; ++i) {
        if (line.find(kSizeOptions[i].option) == std::string::npos) continue;
        width = kSizeOptions[i].width;
        height = kSizeOptions[i].height;
        result = i + 1;
    }
    const size_t size = line.find("-size");
    if (size == std::string::npos) return 6;
    if (result != 0) return result;

    // For " -win -size1000x500 -nosync" this cuts out "-size1000x500". The number after the 5
    // characters of "-size" is 1000 and the one after the 'x' is 500. Without an 'x' the size
    // stays 1920x1080, still as a custom one. No limits are applied here.
    const size_t end = line.find(' ', size);
    const std::string option = line.substr(size, end == std::string::npos ? std::string::npos : end - size);
    const size_t x = option.find('x');
    if (x != std::string::npos) {
        width = ParseLeadingInt(option.c_str() + 5);
        height = ParseLeadingInt(option.c_str() + x + 1);
    }
    return result;
}

int ParseRatioOption(const std::string& line, float& ratio) {
    // In the order of kRatioAspects, which the loop reads with the same index.
    static const char* const kOptions[] = {"-ratio16/10", "-ratio16/9", "-ratio21/9", "-ratio4/3"};
    ratio = 0.0f;
    int result = 0;
    for (int i = 0; i < 4; ++i) {
        if (line.find(kOptions[i]) == std::string::npos) continue;
        ratio = kRatioAspects[i];
        result = i + 1;
    }
    return result;
}

// Full screen and vertical sync are on unless an option turns them off, so an empty line gives
// both, 1920x1080 and a free ratio.
Choices ReadChoices(const std::string& workingLine) {
    Choices choices;
    choices.fullScreen = workingLine.find("-win") == std::string::npos;
    choices.verticalSync = workingLine.find("-nosync") == std::string::npos;
    choices.sizeChoice = ParseSizeOption(workingLine, choices.customWidth, choices.customHeight);
    float ratio = 0.0f;
    choices.ratioChoice = ParseRatioOption(workingLine, ratio);
    return choices;
}

// List item 1 is the table's entry 0, so choice 1 gives 1.6. The free ratio and any index outside
// the list give 0, which callers must not divide by.
float RatioAspect(int ratioChoice) {
    return ratioChoice >= 1 && ratioChoice < kRatioItemCount ? kRatioAspects[ratioChoice - 1] : 0.0f;
}

void ClampCustomWidth(Choices& choices) {
    choices.customWidth = std::clamp(choices.customWidth, kMinCustomWidth, kMaxCustomWidth);
}

// With a forced ratio the height is computed from the width: 1920 at 21/9 is 822.86, rounded to
// 823 before the limits apply. With a free ratio the height is kept.
void FollowCustomHeight(Choices& choices) {
    const float aspect = RatioAspect(choices.ratioChoice);
    // The width may still be what was typed this frame (clamped from the next
    // frame on); the quotient is clamped before it becomes an int all the same.
    if (aspect > 0.0f)
        choices.customHeight = static_cast<int>(std::clamp(std::roundf(static_cast<float>(choices.customWidth) / aspect),
                                                           static_cast<float>(kMinCustomHeight),
                                                           static_cast<float>(kMaxCustomHeight)));
    // Needed for the free ratio, where the height has not been through the clamp above.
    choices.customHeight = std::clamp(choices.customHeight, kMinCustomHeight, kMaxCustomHeight);
}

// Options carry their own leading blank, so they can be joined in any combination. Full screen and
// vertical sync add nothing, since ReadChoices takes a missing option as on. A custom 800x600
// becomes " -size800x600" and is read back as list item 2.
std::string ComposeLine(const Choices& choices) {
    std::string line = choices.fullScreen ? "" : " -win";
    if (choices.sizeChoice == 0)
        line += " -size" + std::to_string(choices.customWidth) + "x" + std::to_string(choices.customHeight);
    else if (choices.sizeChoice > 0 && choices.sizeChoice < kSizeItemCount)
        line += ItemOption(kSizeItems[choices.sizeChoice]);
    if (choices.ratioChoice > 0 && choices.ratioChoice < kRatioItemCount) line += ItemOption(kRatioItems[choices.ratioChoice]);
    if (!choices.verticalSync) line += " -nosync";
    return line;
}

} // namespace Launcher
