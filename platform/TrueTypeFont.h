#pragma once
// A TrueType or OpenType font read from memory, for the glyph packer.
//
//   auto font = platform::TrueTypeFont::Load(std::move(bytes)); // null: not a font
//   font->GetVerticalMetrics(16.0f, ascent, descent);
//
// The font keeps its own copy of the bytes. Load refuses files that fail the
// font check (FontCheck.h): the rasteriser trusts every offset and count it
// reads, so a truncated download, a text file under a font's name or a
// hostile file would make it read past the bytes, recurse or abort.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class TrueTypeFont {
public:
    // Null when the bytes are no usable font; then `problem` (when given) says why.
    static std::unique_ptr<TrueTypeFont> Load(std::vector<uint8_t> bytes, std::string* problem = nullptr);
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
