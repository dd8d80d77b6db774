/*
 * Draws screen text from a glyph atlas, placed and sized in fractions of the viewport. The start
 * creates the atlas, loads the font and sets the alignment; each frame then cuts the text to the
 * drawn byte range, splits it into rows and draws them one by one. With a glow, the same drawing
 * is wrapped in an offscreen pass of the buffer's vector display. Edits to values read only at the
 * start request a new start.
 */
#include "nimbar/effects/text/fxTextStash.h"

#include "nimbar/core/Log.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/variables/VariableManager.h"
#include "nimbar/vector/display/DisplayBase.h"
#include "nimbar/vector/vectordisplay/VectorDisplay.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// The index in each table is the stored enum value and also the bit shift in AlignFlags, so the
// order must follow that of the GlyphAlign bits.
const char* const kAlignHNames[] = {"Left", "Center", "Right"};
const char* const kAlignVNames[] = {"Top", "Middle", "Bottom", "Baseline"};
constexpr int kMinAtlasSide = 1;
constexpr int kMaxAtlasSide = 8192; // the largest side GlyphAtlas::Create accepts

RenderBuffer& CurrentBuffer() { return RenderBuffer::Current ? *RenderBuffer::Current : RenderBuffer::Default; }

// 0..1, NaN as 0.
float Unit(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

// Truncates instead of rounding: 0.5 gives 127, and anything from 1 up gives 255.
uint32_t ColorByte(float v) { return static_cast<uint32_t>(255.0f * Unit(v)); }

// trunc(length x fraction) within 0..length; NaN as 0.
size_t ByteAt(size_t length, float fraction) {
    if (std::isnan(fraction)) return 0;
    // Clamping comes before the cast because converting a negative or oversized double to size_t
    // is undefined. The product is taken in double, as a float cannot hold every large length
    // exactly.
    const double at = std::trunc(static_cast<double>(length) * static_cast<double>(fraction));
    return static_cast<size_t>(std::clamp(at, 0.0, static_cast<double>(length)));
}

} // namespace

void fxTextStash::DeclareRecord(FxClassInfo& info) {
    info.group = "2d";
    info.editorColor = kEditorColor;
}

void fxTextStash::DeclareOwnAttributes(FxClassInfo& info, const fxTextStash& s) {
    using Type = FxAttributeType;
    info.AddAttribute(Type::String, "Text", s, &fxTextStash::text)->SetMultiLine();
    info.AddAttribute(Type::String, "TextVar", s, &fxTextStash::textVariable)->SetTooltip("name of a variable element");
    info.AddAttribute(Type::Vec2, "TextRange", s, &fxTextStash::textRange)->SetRange(0.0f, 1.0f);
    info.AddAttribute(Type::File, "Font", s, &fxTextStash::fontFile)->SetFileFilter(".otf|.ttf")->SetFileFolder("font");
    info.AddAttribute(Type::Vec2, "Pos", s, &fxTextStash::position)->SetRange(0.0f, 1.0f);
    info.AddAttribute(Type::Float, "Size", s, &fxTextStash::size)->SetRange(0.0f, 1.0f);
    info.AddAttribute(Type::Float, "Interline", s, &fxTextStash::lineSpacing)->SetRange(0.0f, 2.0f);
    info.AddAttribute(Type::ColorRGBA, "Color", s, &fxTextStash::color);
    info.AddAttribute(Type::Int, "Dpi", s, &fxTextStash::atlasResolution);
    info.AddAttribute(Type::Enum, "AlignH", s, &fxTextStash::alignH)->SetEnumTable(kAlignHNames, std::size(kAlignHNames));
    info.AddAttribute(Type::Enum, "AlignV", s, &fxTextStash::alignV)->SetEnumTable(kAlignVNames, std::size(kAlignVNames));
    info.AddAttribute(Type::Float, "Glow", s, &fxTextStash::glow)->SetRange(0.0f, 1.0f);
}

int fxTextStash::AtlasSide(int32_t dpi, int rows, bool* clamped) {
    // In 64 bits: "Dpi" has no range, and dpi x rows overflows an int long before it is absurd.
    const int64_t wanted = std::max<int64_t>(dpi, static_cast<int64_t>(dpi) * rows / kAtlasRowsPerDpi);
    const int64_t side = std::clamp<int64_t>(wanted, kMinAtlasSide, kMaxAtlasSide);
    if (clamped) *clamped = side != wanted;
    return static_cast<int>(side);
}

uint32_t fxTextStash::PackColor(const glm::vec4& c, float fade) {
    // Red is the lowest byte and alpha the highest, and the fade touches alpha alone: (1, 0.5, 0,
    // 1) at fade 0.5 packs to 0x7f007fff.
    return ColorByte(fade * c.a) << 24 | ColorByte(c.b) << 16 | ColorByte(c.g) << 8 | ColorByte(c.r);
}

fxTextStash::ByteRange fxTextStash::DrawnRange(size_t length, const glm::vec2& range) {
    // Offsets count bytes, not characters: length 10 with (0.25, 0.75) gives bytes 2 up to 7, the
    // end excluded. Crossed bounds give an empty range.
    const size_t begin = ByteAt(length, range.x), end = ByteAt(length, range.y);
    return end > begin ? ByteRange{begin, end} : ByteRange{begin, begin};
}

std::vector<fxTextStash::TextLine> fxTextStash::SplitLines(std::string_view text, ByteRange range) {
    std::vector<TextLine> lines;
    const size_t end = std::min(range.end, text.size());
    int row = 0;
    // Rows count from the start of the range, so a range beginning mid-text still draws its first
    // line at row 0. "ab\n\ncd" gives bytes 0-2, 3-3 and 4-6 (ends excluded) on rows 0, 1 and 2;
    // the empty line keeps its place.
    for (size_t start = range.begin; start < end; ++row) {
        const size_t newline = text.find('\n', start);
        const bool endsAtNewline = newline != std::string_view::npos && newline < end;
        const size_t stop = endsAtNewline ? newline : end;
        // A line that begins with a zero byte is left out, yet its row is still counted.
        if (text[start] != '\0') lines.push_back({{start, stop}, row});
        if (!endsAtNewline) break;
        start = newline + 1;
    }
    return lines;
}

int fxTextStash::AlignFlags(int32_t horizontal, int32_t vertical) {
    // An item outside its table adds no bit, so that axis is left without a flag.
    const auto flag = [](int32_t item, int32_t count, int first) { return item >= 0 && item < count ? first << item : 0; };
    return flag(horizontal, std::size(kAlignHNames), GlyphAlign_Left) |
           flag(vertical, std::size(kAlignVNames), GlyphAlign_Top);
}

bool fxTextStash::EditRestarts(const std::string& fullName) {
    // Each of these is read only at the start: the atlas is sized and the alignment set there,
    // and a new glyph size would keep filling the atlas.
    for (const char* name : {"Font", "Dpi", "AlignH", "AlignV", "Size"})
        if (fullName == name) return true;
    return false;
}

const std::string& fxTextStash::GetText() const {
    if (!textVariable.empty()) {
        // No variable class holds text: the lookup marks the element used, as
        // every lookup does, and the effect's own text is drawn.
        int32_t element = -1;
        VariableManager::FindElement(textVariable, element);
    }
    return text;
}

void fxTextStash::OnStartDemo() {
    bool clamped = false;
    // The buffer height is sampled here, so a later resize does not change the atlas until the
    // next start.
    const int side = AtlasSide(atlasResolution, CurrentBuffer().GetHeight(), &clamped);
    if (clamped) Log::Get().Print("[fxTextStash] atlas side for Dpi %d kept within 1..8192: %d\n", atlasResolution, side);
    font.CreateContext(side, side);
    if (!font.LoadFont(fontFile)) Log::Get().Print("[fxTextStash] cannot load font %s\n", fontFile.c_str());
    // A font that failed to load is only logged; the alignment depends on the atlas alone.
    if (GlyphAtlas* atlas = font.GetContext()) atlas->SetAlign(AlignFlags(alignH, alignV));
}

void fxTextStash::OnUpdate() {
    const std::string drawn = GetText(); // a copy: a variable's text may change while it is drawn
    auto* display = dynamic_cast<VectorDisplay*>(CurrentBuffer().GetDisplay(DisplayKind_Vector, true));
    const bool glowing = glow > 0.0f && display;
    const float savedBrightness = display ? display->params.colorBrightness : 0.0f;
    GLuint caller = 0;
    if (glowing) {
        // The display is shared with whatever else draws on this buffer, so the glow is set for
        // this pass only and the saved brightness returns after EndOffscreen. The value from
        // BeginOffscreen must go back to EndOffscreen.
        display->params.colorBrightness = glow;
        caller = display->BeginOffscreen(true);
    }
    DrawLines(drawn);
    if (glowing) {
        display->EndOffscreen(caller);
        display->params.colorBrightness = savedBrightness;
    }
}

void fxTextStash::DrawLines(const std::string& drawn) {
    font.BeginDraw();
    GlyphAtlas* atlas = font.GetContext();
    if (atlas) {
        const PixelRect& viewport = font.GetViewport();
        const auto width = static_cast<float>(viewport.width), height = static_cast<float>(viewport.height);
        atlas->SetSize(width * size);
        atlas->SetColor(PackColor(color, GetFade()));
        // Lines are spaced in fractions of the height, glyphs sized in fractions of the width.
        const float rowStep = lineSpacing * size;
        for (const TextLine& line : SplitLines(drawn, DrawnRange(drawn.size(), textRange)))
            atlas->DrawText(width * position.x, height * (position.y + static_cast<float>(line.row) * rowStep),
                            drawn.data() + line.bytes.begin, drawn.data() + line.bytes.end);
    }
    // Runs without an atlas too, so each BeginDraw has its EndDraw.
    font.EndDraw();
}

void fxTextStash::OnAttributeEdited(FxAttribute& attribute) {
    fxBase::OnAttributeEdited(attribute);
    // Only a flag is raised here. Text, range, position, spacing, colour and glow need none, as
    // OnUpdate reads them afresh each frame.
    if (EditRestarts(attribute.fullName)) ReInit = true;
}
