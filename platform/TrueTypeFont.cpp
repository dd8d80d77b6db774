#include "platform/TrueTypeFont.h"

#include <stb_truetype.h>

namespace platform {

struct TrueTypeFont::Info {
    stbtt_fontinfo font;
};

namespace {

uint32_t ReadBigEndian(const std::vector<uint8_t>& b, size_t at, int count) {
    uint32_t v = 0;
    for (int i = 0; i < count; ++i) v = (v << 8) | b[at + i];
    return v;
}

// The offset table (12 bytes) and every 16-byte table record must lie inside
// the file, and so must every table they point at.
bool TableDirectoryFits(const std::vector<uint8_t>& b, size_t offset) {
    if (offset + 12 > b.size()) return false;
    const size_t tables = ReadBigEndian(b, offset + 4, 2);
    if (offset + 12 + tables * 16 > b.size()) return false;
    for (size_t i = 0; i < tables; ++i) {
        const size_t record = offset + 12 + i * 16;
        const uint64_t start = ReadBigEndian(b, record + 8, 4);
        const uint64_t length = ReadBigEndian(b, record + 12, 4);
        if (start + length > b.size()) return false;
    }
    return true;
}

} // namespace

TrueTypeFont::TrueTypeFont(std::vector<uint8_t> bytes_, std::unique_ptr<Info> info_)
    : bytes(std::move(bytes_)), info(std::move(info_)) {}

TrueTypeFont::~TrueTypeFont() = default;

std::unique_ptr<TrueTypeFont> TrueTypeFont::Load(std::vector<uint8_t> bytes) {
    // The font-offset lookup reads a collection header of 12 bytes unchecked.
    if (bytes.size() < 12) return nullptr;
    const int offset = stbtt_GetFontOffsetForIndex(bytes.data(), 0);
    if (offset < 0 || !TableDirectoryFits(bytes, static_cast<size_t>(offset))) return nullptr;
    auto info = std::make_unique<Info>();
    if (!stbtt_InitFont(&info->font, bytes.data(), offset)) return nullptr;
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
