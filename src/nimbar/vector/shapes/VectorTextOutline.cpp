/*
 * Turns text into a scene node per drawn glyph, as coloured contours or as filled polygons. Both
 * entry points run the same loop, which reads the style record, keeps its pen there and adds child
 * nodes; they differ in the colour passed and in the step run on each finished child. The pen
 * starts at the origin and is left after the last character.
 */
#include "nimbar/vector/shapes/VectorFont.h"

#include "nimbar/vector/shapes/SceneNode.h"
#include "nimbar/vector/shapes/VectorTextGlyphs.h"
#include "nimbar/vector/shapes/VectorTextStyle.h"

namespace {

// Outline text, each glyph's child node handed to `finish` once its
// contours are built. Characters without a glyph only move the pen.
template <class Finish>
void BuildContourText(const VectorFont* vectorFont, VectorTextStyle& style, SceneNode& node, const glm::vec4* color,
                      const char* styleName, Finish finish) {
    const platform::TrueTypeFont* font = GetTrueTypeFont(vectorFont, styleName);
    float glyphScale = 0.0f;
    // Returning before any write leaves the style's pen and scale as they were.
    if (!font || !GetGlyphScale(*font, style.size, styleName, glyphScale)) return;
    style.glyphScale = glyphScale;
    style.penX = style.penY = 0.0f;
    for (const char c : style.text) {
        if (c == '\n') {
            style.penY -= style.size;
            style.penX = 0.0f;
            continue;
        }
        const int glyph = GetGlyphOfByte(*font, c);
        if (glyph != 0) {
            SceneNode* child = node.AddChild();
            AddGlyphContours(font->GetGlyphShape(glyph), glyphScale, {style.penX, style.penY}, color, *child);
            finish(*child);
        }
        // With a scale of 0.01, an advance of 1200 font units moves the pen by 12.
        style.penX += static_cast<float>(font->GetAdvanceWidth(glyph)) * glyphScale;
    }
}

} // namespace

void VectorFont::BuildOutlineText(const VectorFont* font, VectorTextStyle& style, SceneNode& node,
                                  const glm::vec4& color) {
    BuildContourText(font, style, node, &color, "outline", [](SceneNode&) {});
}

void VectorFont::BuildPolyText(const VectorFont* font, VectorTextStyle& style, SceneNode& node,
                               const glm::vec4& frontColor, float depth, const glm::vec4& depthColor) {
    BuildContourText(font, style, node, nullptr, "polygon",
                     [&](SceneNode& glyph) { glyph.BuildFill(frontColor, depth, depthColor); });
}
