#pragma once
// Screen-space text: lines of "Text" placed at "Pos" in fractions of the
// viewport, glyphs "Size" of the viewport's width high, lines "Interline" x
// "Size" of its height apart, aligned by "AlignH" / "AlignV", coloured by
// "Color" times the fade, and only the bytes "TextRange" picks (fractions of
// the text's length), so a driver can reveal it. "Glow" draws it through the
// glow of the render buffer's vector display.
//
//   fx->SetState(1);        // OnStartDemo: a new glyph atlas sized by "Dpi" and the buffer's height, the font
//   fx->ExternalUpdate();   // OnUpdate: the lines drawn
//
// The atlas and its font live until the next start or the effect's end
// (which must come while the GL context exists). Editing "Font", "Dpi",
// "AlignH", "AlignV" or "Size" starts the effect again with an empty atlas;
// a driven "Size" does not, and fills the atlas with each new size until the
// atlas empties itself for the line being drawn.
// A font that cannot be loaded draws nothing, with one log line per start.
#include "nimbar/effects/framework/FxClass.h"
#include "nimbar/render/text/StashFont.h"

#include <glm/glm.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class fxTextStash : public FxClass<fxTextStash, fxBase> {
public:
    static constexpr const char* kClassName = "fxTextStash";
    static constexpr uint32_t kEditorColor = 0xff13e151;
    static constexpr int kAtlasRowsPerDpi = 900; // the buffer height at which "Dpi" is the atlas side

    // Bytes [begin, end) of the text.
    struct ByteRange {
        size_t begin = 0;
        size_t end = 0;
        bool operator==(const ByteRange&) const = default;
    };
    // One line to draw: its bytes, and its row (0 for the first line), which places it.
    struct TextLine {
        ByteRange bytes;
        int row = 0;
        bool operator==(const TextLine&) const = default;
    };

    using FxClass::FxClass;

    static void DeclareRecord(FxClassInfo& info);
    static void DeclareOwnAttributes(FxClassInfo& info, const fxTextStash& sample);

    void OnStartDemo() override;
    void OnUpdate() override;
    void OnAttributeEdited(FxAttribute& attribute) override;

    // The atlas side for a buffer of `rows` pixels: the larger of "Dpi" and
    // "Dpi" x rows / 900, within the sides an atlas can have (1..8192).
    // `clamped` tells whether it had to be brought within them.
    static int AtlasSide(int32_t dpi, int rows, bool* clamped = nullptr);
    // Red in the low byte, alpha (times the fade) in the high one; each
    // channel within 0..1 first, NaN as 0.
    static uint32_t PackColor(const glm::vec4& color, float fade);
    // The bytes "TextRange" picks of a text of `length` bytes: both ends
    // within 0..length (NaN as 0); an end not after the start picks nothing.
    static ByteRange DrawnRange(size_t length, const glm::vec2& range);
    // The lines of `range` in `text`, split at newlines; two newlines in a
    // row leave an empty line between them. Lines starting with a zero byte
    // are left out, but keep their row.
    static std::vector<TextLine> SplitLines(std::string_view text, ByteRange range);
    // The GlyphAlign flags of the two enums; an item outside a table adds no flag.
    static int AlignFlags(int32_t horizontal, int32_t vertical);
    // True for the attributes whose edit restarts the effect.
    static bool EditRestarts(const std::string& fullName);

    // The text drawn: "Text" ("TextVar" names a variable element, but no
    // variable holds text).
    const std::string& GetText() const;
    bool HasFont() const { return font.GetFontId() >= 0; }

    StashFont font;
    std::string fontFile = "Font/DroidSerif-Regular.ttf"; // "Font"
    std::string text = "Hello World!";                    // "Text"
    std::string textVariable;                             // "TextVar": a variable element's name
    glm::vec2 position{0.5f, 0.5f};                       // "Pos": fractions of the viewport, y down
    glm::vec2 textRange{0.0f, 1.0f};                      // "TextRange": fractions of the text's bytes
    float size = 0.1f;                                    // "Size": glyph height, fraction of the viewport width
    float lineSpacing = 1.25f;                            // "Interline": times "Size", of the viewport height
    float glow = 0.0f;                                    // "Glow": the display's "Color Brightness" while drawn
    glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};              // "Color"
    int32_t atlasResolution = 1024;                       // "Dpi"
    int32_t alignH = 0;                                   // "AlignH": Left, Center, Right
    int32_t alignV = 3;                                   // "AlignV": Top, Middle, Bottom, Baseline

private:
    void DrawLines(const std::string& drawn);
};
