/*
 * Draws UTF-8 text from a glyph atlas that fills on demand. DrawText decodes the line, finds or
 * packs each glyph, aligns the line by its total advance, builds the quads and uploads the atlas
 * if it changed before drawing. When a line does not fit, the atlas is emptied and the line looked
 * up again, unless that already happened in this frame; glyphs that still do not fit are left out.
 * Font, size, colour and alignment are state that the next DrawText reads.
 */
#include "nimbar/render/text/GlyphAtlas.h"

#include "nimbar/core/Log.h"

#include <cmath>

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 sequence at p and moves p past it. Malformed input
// (a stray continuation byte, a cut or overlong sequence, a surrogate) gives
// U+FFFD and moves on by one byte.
uint32_t NextCodepoint(const char*& p, const char* end) {
    const auto byte = [](char c) { return static_cast<uint32_t>(static_cast<unsigned char>(c)); };
    const uint32_t lead = byte(*p);
    int extra = 0;
    uint32_t cp = 0, minimum = 0;
    if (lead < 0x80) {
        ++p;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07, minimum = 0x10000;
    } else {
        ++p;
        return kReplacement;
    }
    // A sequence needs extra + 1 bytes: a three-byte lead with two bytes left (2 <= 2) is cut, and
    // p[i] below would read past end.
    if (end - p <= extra) {
        ++p;
        return kReplacement;
    }
    for (int i = 1; i <= extra; ++i) {
        const uint32_t next = byte(p[i]);
        if ((next & 0xC0) != 0x80) {
            ++p;
            return kReplacement;
        }
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (next & 0x3F);
    }
    // The minimum catches overlong forms: C0 80 decodes to 0, below the 0x80 a two-byte sequence
    // must reach.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++p;
        return kReplacement;
    }
    p += extra + 1;
    return cp;
}

void AppendQuad(std::vector<GlyphVertex>& out, const platform::GlyphQuad& q, uint32_t color) {
    const GlyphVertex a{q.x0, q.y0, q.s0, q.t0, color}, b{q.x1, q.y0, q.s1, q.t0, color};
    const GlyphVertex c{q.x1, q.y1, q.s1, q.t1, color}, d{q.x0, q.y1, q.s0, q.t1, color};
    // Two triangles sharing the diagonal a-c, six vertices without an index buffer; DrawText
    // reserves by that count.
    out.insert(out.end(), {a, b, c, a, c, d});
}

} // namespace

GlyphAtlas::GlyphAtlas(std::unique_ptr<platform::GlyphPacker> packer_) : packer(std::move(packer_)) {}

GlyphAtlas::~GlyphAtlas() = default;

std::unique_ptr<GlyphAtlas> GlyphAtlas::Create(int width, int height) {
    auto packer = platform::GlyphPacker::Create(width, height);
    if (!packer) return nullptr;
    return std::unique_ptr<GlyphAtlas>(new GlyphAtlas(std::move(packer)));
}

int GlyphAtlas::AddFontMemory(const std::string& name, const char* data, int length) {
    if (!data || length <= 0) return -1;
    std::string problem;
    auto face = platform::TrueTypeFont::Load(std::vector<uint8_t>(data, data + length), &problem);
    if (!face) {
        Log::Get().Print("[GlyphAtlas] %s is not a usable font: %s\n", name.c_str(), problem.c_str());
        return -1;
    }
    fonts.push_back({name, std::move(face)});
    // The id is the index into fonts; entries are never removed, so an id stays valid as long as
    // the atlas.
    return static_cast<int>(fonts.size()) - 1;
}

void GlyphAtlas::SetFont(int font_) { font = font_; }
void GlyphAtlas::SetSize(float pixelHeight) { size = pixelHeight; }
void GlyphAtlas::SetColor(uint32_t rgba) { color = rgba; }
void GlyphAtlas::SetAlign(int flags) { align = flags; }
void GlyphAtlas::SetProjection(const glm::mat4& pixelsToClip) { renderer.SetProjection(pixelsToClip); }
void GlyphAtlas::SetFrame(uint32_t frame_) { frame = frame_; }

const platform::PackedGlyph* GlyphAtlas::FindGlyph(const Font& face, uint32_t codepoint) {
    // Sizes are told apart to a tenth of a pixel; DrawText's size check keeps
    // the tenths within their 24 bits.
    const auto tenths = static_cast<uint64_t>(std::lround(size * 10.0f));
    // Codepoints need 21 bits, so they stay below the tenths at bit 24, and the font id starts at
    // bit 48. Sizes 16.0 and 16.04 both give 160 tenths and share the glyph that was packed first.
    const uint64_t key = (static_cast<uint64_t>(font) << 48) | (tenths << 24) | codepoint;
    const auto found = glyphs.find(key);
    if (found != glyphs.end()) return &found->second;
    platform::PackedGlyph glyph;
    if (!packer->Pack(*face.face, size, static_cast<int>(codepoint), glyph)) return nullptr;
    atlasChanged = true;
    // Callers keep this pointer while more glyphs are added: unordered_map leaves its elements in
    // place when it grows, and only Empty's clear ends their life.
    return &glyphs.emplace(key, glyph).first->second;
}

bool GlyphAtlas::FindLine(const Font& face, const char* begin, const char* end,
                          std::vector<const platform::PackedGlyph*>& line) {
    line.clear();
    bool complete = true;
    for (const char* p = begin; p < end;) {
        const platform::PackedGlyph* glyph = FindGlyph(face, NextCodepoint(p, end));
        if (glyph) line.push_back(glyph);
        // Goes on after a glyph that did not fit, so the rest of the line is still found and
        // drawn.
        complete = complete && glyph;
    }
    return complete;
}

// Before the first emptying the optional holds no value and differs from every frame number, frame
// 0 included.
bool GlyphAtlas::MayEmpty() const { return emptiedFrame != frame; }

// The glyphs of other sizes (or of earlier texts) go; those still wanted are
// packed again as lines ask for them.
void GlyphAtlas::Empty() {
    glyphs.clear();
    packer->Clear();
    emptiedFrame = frame;
    atlasChanged = true;
}

// Moves y to the baseline that the quads are built from. The descent is added as a negative
// number: with ascent 12, descent -4 and y 100 the baseline is 112 for top, 104 for middle and 96
// for bottom. Of several vertical flags the first one tested wins.
float GlyphAtlas::AlignedBaseline(const Font& face, float y) const {
    float ascent = 0.0f, descent = 0.0f;
    face.face->GetVerticalMetrics(size, ascent, descent);
    if (align & GlyphAlign_Top) return y + ascent;
    if (align & GlyphAlign_Middle) return y + (ascent + descent) * 0.5f;
    if (align & GlyphAlign_Bottom) return y + descent;
    return y;
}

// Measures only the glyphs that were found. An advance of 40 at x 100 starts at 80 when centred
// and at 60 when right-aligned; centre wins if both flags are set.
float GlyphAtlas::AlignedStart(const std::vector<const platform::PackedGlyph*>& line, float x) const {
    float advance = 0.0f;
    for (const platform::PackedGlyph* glyph : line) advance += glyph->xadvance;
    if (align & GlyphAlign_Center) return x - advance * 0.5f;
    if (align & GlyphAlign_Right) return x - advance;
    return x;
}

float GlyphAtlas::DrawText(float x, float y, const char* begin, const char* end) {
    // Sizes outside what an atlas could hold (and NaN) draw nothing.
    const bool sizeUsable = size > 0.0f && size <= static_cast<float>(packer->GetHeight());
    if (font < 0 || font >= static_cast<int>(fonts.size()) || !sizeUsable || !begin || end <= begin) return x;
    const Font& face = fonts[static_cast<size_t>(font)];

    std::vector<const platform::PackedGlyph*> line;
    if (!FindLine(face, begin, end, line) && MayEmpty()) {
        Empty(); // the glyphs found so far went with it
        // This second lookup must refill line, because its pointers ended with the cleared map.
        // The log flag is never reset, so the message appears once per atlas.
        if (!FindLine(face, begin, end, line) && !overflowLogged) {
            overflowLogged = true;
            Log::Get().Print("[GlyphAtlas] atlas %dx%d cannot hold one line of %g pixel glyphs: some are left out\n",
                             packer->GetWidth(), packer->GetHeight(), static_cast<double>(size));
        }
    }

    float pen = AlignedStart(line, x);
    const float baseline = AlignedBaseline(face, y);
    std::vector<GlyphVertex> vertices;
    vertices.reserve(line.size() * 6);
    // GetQuad moves pen on by each glyph's advance, which makes the final pen the return value.
    for (const platform::PackedGlyph* glyph : line) AppendQuad(vertices, packer->GetQuad(*glyph, pen, baseline), color);

    // Comes after the lookups, so one upload covers all glyphs this line added, and before Draw,
    // which samples them.
    if (atlasChanged) renderer.UpdateAtlas(packer->GetPixels(), packer->GetWidth(), packer->GetHeight());
    atlasChanged = false;
    renderer.Draw(vertices);
    return pen;
}
