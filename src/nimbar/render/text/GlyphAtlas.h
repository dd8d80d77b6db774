#pragma once
// Screen text from TrueType fonts: glyphs are rasterised on first use into one
// coverage atlas and drawn as textured quads at pixel positions.
//
//   auto atlas = GlyphAtlas::Create(512, 512);              // null: no atlas
//   int font = atlas->AddFontMemory("font/a.ttf", bytes, length); // -1: not a font
//   atlas->SetProjection(pixelsToClip);  atlas->SetFont(font);  atlas->SetSize(16.0f);
//   atlas->SetColor(0xff0000ffu);        atlas->SetAlign(GlyphAlign_Center | GlyphAlign_Top);
//   atlas->DrawText(x, y, text, text + length);
//
// Pixel coordinates have their origin at the top left, y down. Glyphs stay
// packed until a line's glyphs no longer fit: the atlas is then emptied and
// that line packed again, at most once per frame (SetFrame), so a size that
// changes every frame keeps drawing. The state (font, size, colour,
// alignment) holds until changed. Text is UTF-8; a byte that starts no valid
// sequence draws U+FFFD. GL objects are made on first draw and deleted with
// the atlas, which must happen while the GL context exists.
#include "nimbar/render/text/GlyphRenderer.h"

#include "platform/GlyphPacker.h"
#include "platform/TrueTypeFont.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// Alignment of the text to its position: one horizontal and one vertical flag.
enum GlyphAlign : int {
    GlyphAlign_Left = 1,     // starts at x
    GlyphAlign_Center = 2,   // its advance is centred on x
    GlyphAlign_Right = 4,    // ends at x
    GlyphAlign_Top = 8,      // the font's ascent at y
    GlyphAlign_Middle = 16,  // halfway between ascent and descent at y
    GlyphAlign_Bottom = 32,  // the font's descent at y
    GlyphAlign_Baseline = 64 // the baseline at y
};

class GlyphAtlas {
public:
    // Null when no atlas of that size can be made (a side outside 1..8192).
    static std::unique_ptr<GlyphAtlas> Create(int width, int height);
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // Copies the bytes; the font's id, or -1 when they hold no usable font.
    int AddFontMemory(const std::string& name, const char* data, int length);

    void SetFont(int font);                 // an id from AddFontMemory
    void SetSize(float pixelHeight);        // descent to ascent, pixels
    void SetColor(uint32_t rgba);           // red in the low byte, alpha in the high byte
    void SetAlign(int flags);               // GlyphAlign_ flags
    void SetProjection(const glm::mat4& pixelsToClip);
    // The frame being drawn: a full atlas is emptied once per frame at most,
    // so lines that cannot share it do not empty it for each other in turn.
    void SetFrame(uint32_t frame);

    // Draws the UTF-8 text in [begin, end) at (x, y) with the current state;
    // returns the x where a following text would start.
    float DrawText(float x, float y, const char* begin, const char* end);

private:
    struct Font {
        std::string name;
        std::unique_ptr<platform::TrueTypeFont> face;
    };

    explicit GlyphAtlas(std::unique_ptr<platform::GlyphPacker> packer);
    const platform::PackedGlyph* FindGlyph(const Font& font, uint32_t codepoint);
    // The glyphs of [begin, end) in order; false when some did not fit (left out).
    bool FindLine(const Font& font, const char* begin, const char* end,
                  std::vector<const platform::PackedGlyph*>& line);
    bool MayEmpty() const;
    void Empty();
    float AlignedBaseline(const Font& font, float y) const;
    float AlignedStart(const std::vector<const platform::PackedGlyph*>& glyphs, float x) const;

    std::unique_ptr<platform::GlyphPacker> packer;
    std::vector<Font> fonts;
    // Key: font id, size in tenths of a pixel and codepoint.
    std::unordered_map<uint64_t, platform::PackedGlyph> glyphs;
    bool atlasChanged = false; // glyphs packed (or the atlas emptied) since the last upload
    uint32_t frame = 0;        // from SetFrame
    std::optional<uint32_t> emptiedFrame; // the frame of the last emptying; none yet
    bool overflowLogged = false; // a line too big for the empty atlas was logged
    int font = -1;
    float size = 12.0f;
    uint32_t color = 0xffffffffu;
    int align = GlyphAlign_Left | GlyphAlign_Baseline;
    GlyphRenderer renderer;
};
