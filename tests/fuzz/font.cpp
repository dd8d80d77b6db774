// The screen font: load the file and pack glyphs of a few sizes into an atlas,
// as the debug text does; the quads are laid out too.
#include "FuzzSupport.h"
#include "platform/GlyphPacker.h"
#include "platform/TrueTypeFont.h"

#include <vector>

void fuzz::Setup() {}

void fuzz::Run(const uint8_t* data, size_t size) {
    auto font = platform::TrueTypeFont::Load(std::vector<uint8_t>(data, data + size));
    if (!font) return;
    float ascent = 0.0f, descent = 0.0f;
    font->GetVerticalMetrics(16.0f, ascent, descent);
    auto packer = platform::GlyphPacker::Create(256, 256);
    if (!packer) return;
    // "A", "g", "0", a blank, letters the font may lack, characters beyond the first plane.
    for (const float height : {8.0f, 16.0f, 48.0f, 256.0f}) {
        for (const int codepoint : {0x41, 0x67, 0x30, 0x20, 0xE9, 0x2603, 0x1F600, 0x10FFFF}) {
            platform::PackedGlyph glyph;
            if (!packer->Pack(*font, height, codepoint, glyph)) continue;
            float x = 0.0f;
            packer->GetQuad(glyph, x, 20.0f);
        }
    }
}
