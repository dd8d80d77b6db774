// Colour values of "fill", "stroke" and "stop-color".
#include "nimbar/vector/svg/SvgValueSyntax.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

constexpr uint32_t kGrey = Rgb(128, 128, 128);

struct NamedColor {
    const char* name;
    uint32_t color;
};
constexpr NamedColor kNamedColors[] = {
    {"red", Rgb(255, 0, 0)},       {"green", Rgb(0, 128, 0)},       {"blue", Rgb(0, 0, 255)},
    {"yellow", Rgb(255, 255, 0)},  {"cyan", Rgb(0, 255, 255)},      {"magenta", Rgb(255, 0, 255)},
    {"black", Rgb(0, 0, 0)},       {"grey", Rgb(128, 128, 128)},    {"gray", Rgb(128, 128, 128)},
    {"white", Rgb(255, 255, 255)},
};

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "#rrggbb" or "#rgb" (each digit doubled); any other length is black.
uint32_t ParseHex(const char* s) {
    int digits[6];
    int n = 0;
    for (; s[n] && !SvgIsSpace(s[n]); ++n) {
        if (n == 6) return 0;
        digits[n] = HexValue(s[n]);
        if (digits[n] < 0) return 0;
    }
    if (n == 6) {
        return Rgb(digits[0] * 16 + digits[1], digits[2] * 16 + digits[3], digits[4] * 16 + digits[5]);
    }
    if (n == 3) return Rgb(digits[0] * 17, digits[1] * 17, digits[2] * 17);
    return 0;
}

bool IsRgbSeparator(char c) { return c == ',' || c == ' ' || c == '\t' || c == '%'; }

// An integer read with saturation, so that no digit string overflows.
long ReadSaturatedInteger(const char*& s) {
    long sign = 1;
    if (*s == '+' || *s == '-') sign = (*s++ == '-') ? -1 : 1;
    long value = 0;
    for (; *s >= '0' && *s <= '9'; ++s) value = std::min(value * 10 + (*s - '0'), 100000L);
    return sign * value;
}

// "rgb(" and three integers; a percent sign after the first makes all three
// percentages. Each channel is clamped to 0..255 so none spills into the next.
uint32_t ParseRgb(const char* s) {
    long values[3] = {0, 0, 0};
    bool percent = false;
    for (int i = 0; i < 3; ++i) {
        values[i] = ReadSaturatedInteger(s);
        const char* separator = s;
        while (IsRgbSeparator(*s)) ++s;
        if (i == 0) percent = std::find(separator, s, '%') != s;
    }
    uint32_t channels[3];
    for (int i = 0; i < 3; ++i) {
        const long v = percent ? values[i] * 255 / 100 : values[i];
        channels[i] = static_cast<uint32_t>(std::clamp(v, 0L, 255L));
    }
    return Rgb(channels[0], channels[1], channels[2]);
}

} // namespace

uint32_t SvgParseColor(const char* s) {
    while (SvgIsSpace(*s)) ++s;
    if (*s == '#') return ParseHex(s + 1);
    if (std::strncmp(s, "rgb(", 4) == 0) return ParseRgb(s + 4);
    size_t length = 0;
    while (s[length] && !SvgIsSpace(s[length])) ++length;
    for (const NamedColor& named : kNamedColors) {
        if (std::strlen(named.name) == length && std::strncmp(s, named.name, length) == 0) return named.color;
    }
    return kGrey;
}
