#include "nimbar/vector/shapes/VectorFont.h"

#include "nimbar/vector/shapes/SceneNode.h"
#include "nimbar/vector/shapes/StrokeFont.h"
#include "nimbar/vector/shapes/VectorTextStyle.h"

#include <cmath>

namespace {

// Stroke-font units: output units per font unit at size 1, the line height
// and the tab width.
constexpr float kStrokeUnitsPerSize = 0.03f;
constexpr float kStrokeLineHeight = 35.0f;
constexpr float kStrokeTabWidth = 40.0f;

// The next tab stop strictly after the pen; the pen stays where no stop can
// be worked out (size 0 has every stop at 0).
float NextTabStop(float penX, float k) {
    const float stop = (std::floor((penX + 0.001f) / k / kStrokeTabWidth) + 1.0f) * kStrokeTabWidth * k;
    return std::isfinite(stop) ? stop : penX;
}

// One child node with a polyline per pen-down run of the glyph's vertices.
void AddStrokeGlyph(const int32_t* glyph, const VectorTextStyle& style, float k, SceneNode& node,
                    const glm::vec4& color) {
    SceneNode* child = node.AddChild();
    VectorShape* stroke = nullptr;
    for (int v = 0; v < glyph[0]; ++v) {
        const int32_t x = glyph[2 + 2 * v], y = glyph[3 + 2 * v];
        if (x == -1 && y == -1) {
            stroke = nullptr;
            continue;
        }
        if (!stroke) {
            stroke = child->AddShape();
            stroke->color = color;
        }
        stroke->AddPoint({static_cast<float>(x) * k + style.penX, static_cast<float>(y) * k + style.penY, 0.0f});
    }
}

} // namespace

void VectorFont::BuildStrokeText(const VectorFont*, VectorTextStyle& style, SceneNode& node, const glm::vec4& color) {
    const float k = style.size * kStrokeUnitsPerSize;
    style.penX = style.penY = 0.0f;
    for (const char c : style.text) {
        const int code = static_cast<unsigned char>(c);
        if (code == '\n') {
            style.penY -= kStrokeLineHeight * k;
            style.penX = 0.0f;
        } else if (code == '\t') {
            if (k != 0.0f) style.penX = NextTabStop(style.penX, k);
        } else if (code >= kStrokeFontFirstCode && code < kStrokeFontFirstCode + kStrokeFontGlyphCount) {
            const int32_t* glyph = kStrokeFont[code - kStrokeFontFirstCode];
            AddStrokeGlyph(glyph, style, k, node, color);
            style.penX += static_cast<float>(glyph[1]) * k;
        }
    }
}
