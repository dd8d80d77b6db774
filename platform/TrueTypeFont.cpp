#include "platform/TrueTypeFont.h"

#include "platform/FontCheck.h"

#include <stb_truetype.h>

namespace platform {

struct TrueTypeFont::Info {
    stbtt_fontinfo font;
};

TrueTypeFont::TrueTypeFont(std::vector<uint8_t> bytes_, std::unique_ptr<Info> info_)
    : bytes(std::move(bytes_)), info(std::move(info_)) {}

TrueTypeFont::~TrueTypeFont() = default;

std::unique_ptr<TrueTypeFont> TrueTypeFont::Load(std::vector<uint8_t> bytes, std::string* problem) {
    size_t start = 0;
    std::string why = CheckFont(bytes, start);
    auto info = std::make_unique<Info>();
    if (why.empty() && !stbtt_InitFont(&info->font, bytes.data(), static_cast<int>(start)))
        why = "the rasteriser refuses it";
    if (!why.empty()) {
        if (problem) *problem = std::move(why);
        return nullptr;
    }
    // The font info points into the bytes: moving the vector keeps its buffer.
    return std::unique_ptr<TrueTypeFont>(new TrueTypeFont(std::move(bytes), std::move(info)));
}

void TrueTypeFont::GetVerticalMetrics(float pixelHeight, float& ascent, float& descent) const {
    int fontAscent = 0, fontDescent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&info->font, &fontAscent, &fontDescent, &lineGap);
    const float scale = stbtt_ScaleForPixelHeight(&info->font, pixelHeight);
    ascent = static_cast<float>(fontAscent) * scale;
    descent = static_cast<float>(fontDescent) * scale;
}

} // namespace platform
