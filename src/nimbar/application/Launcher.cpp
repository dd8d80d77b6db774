#include "nimbar/application/Launcher.h"

#include "nimbar/application/AppSettings.h"
#include "nimbar/core/StringHelpers.h"

namespace Launcher {
namespace {

struct SizeOption {
    const char* option;
    int width;
    int height;
};

constexpr SizeOption kSizeOptions[] = {
    {"-size640x480", 640, 480},     {"-size800x600", 800, 600},     {"-size1024x768", 1024, 768},
    {"-size1280x720", 1280, 720},   {"-size1600x900", 1600, 900},   {"-size1920x1080", 1920, 1080},
    {"-size3840x2160", 3840, 2160},
};

struct RatioOption {
    const char* option;
    float ratio;
};

constexpr RatioOption kRatioOptions[] = {
    {"-ratio16/10", 1.6f}, {"-ratio16/9", 1.7777778f}, {"-ratio21/9", 2.3333333f}, {"-ratio4/3", 1.3333334f}};

} // namespace

bool Run(const AppSettings&, std::string&, int, int) {
    // No launcher window yet: the process command line goes through as it is.
    return true;
}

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
    ratio = 0.0f;
    int result = 0;
    for (int i = 0; i < 4; ++i) {
        if (line.find(kRatioOptions[i].option) == std::string::npos) continue;
        ratio = kRatioOptions[i].ratio;
        result = i + 1;
    }
    return result;
}

} // namespace Launcher
