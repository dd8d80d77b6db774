#pragma once
// A TrueType or OpenType font read from memory, for the glyph packer.
//
//   auto font = platform::TrueTypeFont::Load(std::move(bytes)); // null: not a font
//   font->GetVerticalMetrics(16.0f, ascent, descent);
//
// The font keeps its own copy of the bytes. Load refuses files whose table
// directory points outside the bytes (a truncated download, a text file under
// a font's name), which the rasteriser would otherwise read past.
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class TrueTypeFont {
public:
    static std::unique_ptr<TrueTypeFont> Load(std::vector<uint8_t> bytes);
    ~TrueTypeFont();
    TrueTypeFont(const TrueTypeFont&) = delete;
    TrueTypeFont& operator=(const TrueTypeFont&) = delete;

    // For glyphs `pixelHeight` pixels from descent to ascent: the ascent above
    // the baseline (positive) and the descent below it (negative), in pixels.
    void GetVerticalMetrics(float pixelHeight, float& ascent, float& descent) const;

    const uint8_t* GetBytes() const { return bytes.data(); }

private:
    struct Info;
    TrueTypeFont(std::vector<uint8_t> bytes, std::unique_ptr<Info> info);

    std::vector<uint8_t> bytes;
    std::unique_ptr<Info> info;
};

} // namespace platform
