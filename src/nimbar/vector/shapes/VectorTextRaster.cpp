#include "nimbar/vector/shapes/VectorFont.h"

#include "nimbar/core/Log.h"
#include "nimbar/vector/shapes/SceneNode.h"
#include "nimbar/vector/shapes/VectorTextGlyphs.h"
#include "nimbar/vector/shapes/VectorTextStyle.h"

#include <cmath>

namespace {

// Glyph bitmaps of the dot and line styles are rendered at size x scale
// pixels high; the editor reaches 120, and beyond this a text of a few
// characters would take gigabytes of shapes.
constexpr float kMaxRasterPixels = 256.0f;
constexpr int kLitCoverage = 128;
// Shapes one raster text may hold, all its characters together: a dot-style
// glyph at the largest size is some 33,000 shapes (7 MB), so without a bound
// the tree grows with the text's length. About 200 bytes a shape keeps a
// text under some 45 MB; at the usual sizes (a few hundred pixels a glyph)
// a text of a thousand characters stays whole.
constexpr size_t kMaxRasterShapes = 200000;

// The glyph scale in pixels per font unit, when the style can be rendered.
bool GetRasterGlyphScale(const platform::TrueTypeFont& font, const VectorTextStyle& style, const char* styleName,
                         float& glyphScale) {
    const float pixels = style.size * style.scale;
    if (!GetGlyphScale(font, pixels, styleName, glyphScale)) return false;
    if (glyphScale > 0.0f && pixels <= kMaxRasterPixels) return true;
    Log::Get().Print("[VectorFont] no %s text: size %g x scale %g is not within 0..%g pixels\n", styleName,
                     static_cast<double>(style.size), static_cast<double>(style.scale),
                     static_cast<double>(kMaxRasterPixels));
    return false;
}

// What a line feed leaves in a raster style's tree: nothing, or an empty
// child node that keeps the glyph indices one per character. Either way the
// pen goes back to the left and one line down (the text's size), as in the
// outline styles, so that lines never overlap.
enum class LineFeed { NoNode, EmptyNode };

// Raster text: each character's bitmap handed to `addRows` with its child
// node, then the pen advanced. The pen counts bitmap pixels: the shapes
// divide by the scale.
template <class AddRows>
void BuildRasterText(const VectorFont* vectorFont, VectorTextStyle& style, SceneNode& node, const char* styleName,
                     LineFeed lineFeed, AddRows addRows) {
    const platform::TrueTypeFont* font = GetTrueTypeFont(vectorFont, styleName);
    float glyphScale = 0.0f;
    if (!font || !GetRasterGlyphScale(*font, style, styleName, glyphScale)) return;
    style.glyphScale = glyphScale;
    platform::GlyphBitmap bitmap;
    size_t shapes = 0, characters = 0;
    for (const char c : style.text) {
        ++characters;
        if (c == '\n') {
            if (lineFeed == LineFeed::EmptyNode) node.AddChild();
            style.penX = 0.0f;
            style.penY -= style.size * style.scale;
            continue;
        }
        const int glyph = GetGlyphOfByte(*font, c);
        font->GetGlyphBitmap(glyph, glyphScale, bitmap);
        SceneNode& child = *node.AddChild();
        addRows(bitmap, child);
        shapes += child.shapes.size();
        if (shapes > kMaxRasterShapes) {
            // The glyph that goes past the bound is taken back whole.
            node.children.pop_back();
            Log::Get().Print("[VectorFont] %s text stops before character %zu of %zu: it would hold more than "
                             "%zu shapes\n",
                             styleName, characters, style.text.size(), kMaxRasterShapes);
            return;
        }
        style.penX += static_cast<float>(font->GetAdvanceWidth(glyph)) * glyphScale;
    }
}

bool IsLit(const platform::GlyphBitmap& bitmap, int row, int column) {
    return bitmap.coverage[static_cast<size_t>(row * bitmap.width + column)] >= kLitCoverage;
}

// Where a point of the bitmap (in pixels from its top left) lands in the
// text, at the pen: y grows upwards there, and rows run down from the glyph's top.
glm::vec3 PlacePixel(const VectorTextStyle& style, const platform::GlyphBitmap& bitmap, float column, float row) {
    return {(column + style.penX) / style.scale, (style.penY - (row + static_cast<float>(bitmap.top))) / style.scale,
            0.0f};
}

} // namespace

void VectorFont::BuildDotText(const VectorFont* font, VectorTextStyle& style, SceneNode& node, const glm::vec4& color) {
    style.penX = style.penY = 0.0f;
    const float half = style.dotSize * 0.5f;
    // One shape per pixel, lit or not; a lit pixel's is a dash across its centre.
    const auto addRows = [&](const platform::GlyphBitmap& bitmap, SceneNode& child) {
        for (int i = 0; i < bitmap.height; ++i) {
            for (int j = 0; j < bitmap.width; ++j) {
                VectorShape* dot = child.AddShape();
                dot->color = color;
                if (!IsLit(bitmap, i, j)) continue;
                const glm::vec3 centre =
                    PlacePixel(style, bitmap, static_cast<float>(j) + 0.5f, static_cast<float>(i) + 0.5f);
                dot->AddPoint(centre - glm::vec3(half, 0.0f, 0.0f));
                dot->AddPoint(centre + glm::vec3(half, 0.0f, 0.0f));
            }
        }
    };
    BuildRasterText(font, style, node, "dot", LineFeed::NoNode, addRows);
}

void VectorFont::BuildLineText(const VectorFont* font, VectorTextStyle& style, SceneNode& node,
                               const glm::vec4& color) {
    style.penX = style.penY = 0.0f;
    // One shape per run of lit pixels in a row, from its first pixel to its last.
    const auto addRows = [&](const platform::GlyphBitmap& bitmap, SceneNode& child) {
        const auto place = [&](int column, int row) {
            return PlacePixel(style, bitmap, static_cast<float>(column), static_cast<float>(row));
        };
        for (int i = 0; i < bitmap.height; ++i) {
            VectorShape* run = nullptr;
            for (int j = 0; j < bitmap.width; ++j) {
                const bool lit = IsLit(bitmap, i, j);
                if (lit && !run) {
                    run = child.AddShape();
                    run->color = color;
                    run->AddPoint(place(j, i));
                } else if (!lit && run) {
                    run->AddPoint(place(j - 1, i));
                    run = nullptr;
                }
            }
            if (run) run->AddPoint(place(bitmap.width - 1, i));
        }
    };
    BuildRasterText(font, style, node, "line", LineFeed::EmptyNode, addRows);
}
