/*
 * Wraps stb_truetype so that glyph numbers and bitmap sizes are checked before the rasteriser
 * works on them. Load checks the bytes, initialises the font info over them and hands both to one
 * object, because the info points into that buffer. A character becomes a glyph number through
 * GetGlyphIndex, and that number then selects an advance, an outline or a bitmap. Outlines and
 * pixels the rasteriser allocates are copied into vectors and freed before returning.
 */
#include "platform/TrueTypeFont.h"

#include "platform/FontCheck.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

namespace platform {
namespace {

// Pixel positions the rasteriser works out stay well inside int.
constexpr double kMaxPixelCoordinate = 1e9;

GlyphVertex ToGlyphVertex(const stbtt_vertex& v) {
    return {v.type, v.x, v.y, v.cx, v.cy, v.cx1, v.cy1};
}

} // namespace

// Defined here so that the header needs no stb_truetype; the destructor is in this file because
// deleting an Info needs its full type.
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
    // An earlier complaint short-circuits this, so the rasteriser parses only bytes that passed
    // the check.
    if (why.empty() && !stbtt_InitFont(&info->font, bytes.data(), static_cast<int>(start)))
        why = "the rasteriser refuses it";
    if (!why.empty()) {
        if (problem) *problem = std::move(why);
        return nullptr;
    }
    // The font info points into the bytes: moving the vector keeps its buffer.
    return std::unique_ptr<TrueTypeFont>(new TrueTypeFont(std::move(bytes), std::move(info)));
}

// The scale is pixelHeight over ascender minus descender: 800 and -200 at 16 pixels give 0.016, so
// 12.8 and -3.2.
void TrueTypeFont::GetVerticalMetrics(float pixelHeight, float& ascent, float& descent) const {
    int fontAscent = 0, fontDescent = 0;
    GetAscenderDescender(fontAscent, fontDescent);
    const float scale = stbtt_ScaleForPixelHeight(&info->font, pixelHeight);
    ascent = static_cast<float>(fontAscent) * scale;
    descent = static_cast<float>(fontDescent) * scale;
}

void TrueTypeFont::GetAscenderDescender(int& ascender, int& descender) const {
    int lineGap = 0;
    stbtt_GetFontVMetrics(&info->font, &ascender, &descender, &lineGap);
}

int TrueTypeFont::GetGlyphCount() const { return info->font.numGlyphs; }

int TrueTypeFont::GetGlyphIndex(int codepoint) const {
    // A byte-table character map would read before its table for a negative code.
    if (codepoint < 0) return 0;
    const int glyph = stbtt_FindGlyphIndex(&info->font, codepoint);
    // A character map can name a number past the glyph count; that becomes 0 too.
    return IsGlyph(glyph) ? glyph : 0;
}

int TrueTypeFont::GetAdvanceWidth(int glyph) const {
    if (!IsGlyph(glyph)) return 0;
    int advance = 0, leftSideBearing = 0;
    stbtt_GetGlyphHMetrics(&info->font, glyph, &advance, &leftSideBearing);
    return advance;
}

std::vector<GlyphVertex> TrueTypeFont::GetGlyphShape(int glyph) const {
    std::vector<GlyphVertex> shape;
    if (!IsGlyph(glyph)) return shape;
    stbtt_vertex* vertices = nullptr;
    const int count = stbtt_GetGlyphShape(&info->font, glyph, &vertices);
    if (vertices && count > 0) {
        shape.reserve(static_cast<size_t>(count));
        std::transform(vertices, vertices + count, std::back_inserter(shape), ToGlyphVertex);
    }
    stbtt_FreeShape(&info->font, vertices);
    return shape;
}

bool TrueTypeFont::GetGlyphBitmap(int glyph, float scale, GlyphBitmap& bitmap) const {
    bitmap = {};
    if (!IsGlyph(glyph) || !std::isfinite(scale) || scale <= 0.0f) return false;
    // The zeros matter: for a glyph without outline the box call may write nothing.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBox(&info->font, glyph, &x0, &y0, &x1, &y1);
    const double reach = std::max({std::abs(x0), std::abs(y0), std::abs(x1), std::abs(y1)}) * double{scale};
    // Rounding outwards to whole pixels adds less than one on each side, hence the 2: 1000 units
    // at 0.02 count as 22.
    const double side = std::max(x1 - x0, y1 - y0) * double{scale} + 2.0;
    if (reach > kMaxPixelCoordinate || side > kMaxBitmapSide) return false;

    int width = 0, height = 0, left = 0, top = 0;
    unsigned char* pixels =
        stbtt_GetGlyphBitmapSubpixel(&info->font, scale, scale, 0.0f, 0.0f, glyph, &width, &height, &left, &top);
    // Null pixels mean either nothing to draw or a failed allocation; the size tells them apart,
    // and only the failure returns false.
    const bool empty = width <= 0 || height <= 0;
    if (pixels && !empty) {
        bitmap = {width, height, left, top, {}};
        bitmap.coverage.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height));
    } else if (empty) {
        bitmap.left = left;
        bitmap.top = top;
    }
    stbtt_FreeBitmap(pixels, nullptr);
    return pixels != nullptr || empty;
}

} // namespace platform
