#include "platform/GlyphPacker.h"

#include <stb_truetype.h>

namespace platform {

struct GlyphPacker::Context {
    stbtt_pack_context pack;
};

namespace {

// One empty pixel between glyphs, so linear filtering never bleeds a
// neighbour into a glyph's edge.
constexpr int kPadding = 1;

stbtt_packedchar ToStb(const PackedGlyph& g) {
    return {g.x0, g.y0, g.x1, g.y1, g.xoff, g.yoff, g.xadvance, g.xoff2, g.yoff2};
}

PackedGlyph FromStb(const stbtt_packedchar& c) {
    return {c.x0, c.y0, c.x1, c.y1, c.xoff, c.yoff, c.xadvance, c.xoff2, c.yoff2};
}

} // namespace

GlyphPacker::GlyphPacker(int width_, int height_)
    : width(width_), height(height_), pixels(static_cast<size_t>(width_) * height_, 0),
      context(std::make_unique<Context>()) {}

GlyphPacker::~GlyphPacker() {
    if (context) stbtt_PackEnd(&context->pack);
}

std::unique_ptr<GlyphPacker> GlyphPacker::Create(int width, int height) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return nullptr;
    std::unique_ptr<GlyphPacker> packer(new GlyphPacker(width, height));
    if (!stbtt_PackBegin(&packer->context->pack, packer->pixels.data(), width, height, 0, kPadding, nullptr)) {
        packer->context.reset(); // nothing to end
        return nullptr;
    }
    return packer;
}

bool GlyphPacker::Pack(const TrueTypeFont& font, float pixelHeight, int codepoint, PackedGlyph& glyph) {
    // A glyph taller than the atlas never fits; refusing it early also keeps
    // the packer's 16-bit rectangle sizes from wrapping.
    if (!context || !(pixelHeight > 0.0f && pixelHeight <= static_cast<float>(height)) || codepoint < 0) return false;
    stbtt_packedchar packed{};
    if (!stbtt_PackFontRange(&context->pack, font.GetBytes(), 0, pixelHeight, codepoint, 1, &packed)) return false;
    glyph = FromStb(packed);
    return true;
}

void GlyphPacker::Clear() {
    if (!context) return;
    // Begin zeroes the pixels and starts with the whole atlas free.
    stbtt_PackEnd(&context->pack);
    if (!stbtt_PackBegin(&context->pack, pixels.data(), width, height, 0, kPadding, nullptr))
        context.reset(); // out of memory: nothing packs any more
}

GlyphQuad GlyphPacker::GetQuad(const PackedGlyph& glyph, float& x, float baseline) const {
    const stbtt_packedchar packed = ToStb(glyph);
    stbtt_aligned_quad q{};
    float y = baseline;
    stbtt_GetPackedQuad(&packed, width, height, 0, &x, &y, &q, 1);
    return {q.x0, q.y0, q.s0, q.t0, q.x1, q.y1, q.s1, q.t1};
}

} // namespace platform
