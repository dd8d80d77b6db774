/*
 * Turns glyph outlines in font units into polylines of a scene node, with the checks that come
 * first. GetTrueTypeFont and GetGlyphScale log and report failure when the font or size cannot be
 * used. The factor from GetGlyphScale is what AddGlyphContours expects, together with the pen
 * position. Inside, a walk keeps its last point in font units and scales points only as they enter
 * a shape.
 */
#include "nimbar/vector/shapes/VectorTextGlyphs.h"

#include "nimbar/core/Log.h"
#include "nimbar/vector/shapes/CurveFlatten.h"
#include "nimbar/vector/shapes/SceneNode.h"
#include "nimbar/vector/shapes/VectorFont.h"
#include "nimbar/vector/shapes/VectorTextStyle.h"

#include <cmath>
#include <vector>

// The size spans ascender to descender: size 10 with 1500 and -500 gives 10 / 2000 = 0.005 per
// font unit.
float ComputeGlyphScale(float size, int ascender, int descender) {
    if (ascender <= descender) return 0.0f;
    return size / static_cast<float>(ascender - descender);
}

const platform::TrueTypeFont* GetTrueTypeFont(const VectorFont* font, const char* style) {
    if (font && font->fontInfo) return font->fontInfo.get();
    Log::Get().Print("[VectorFont] %s text needs a TrueType font, not %s\n", style,
                     font ? font->name.c_str() : "none");
    return nullptr;
}

int GetGlyphOfByte(const platform::TrueTypeFont& font, char byte) {
    // Plain char may be signed; without the cast, bytes above 127 could turn negative and slip
    // past the test below. Such bytes map to glyph 0, so a two-byte UTF-8 character looked up byte
    // by byte gives glyph 0 twice.
    const int code = static_cast<unsigned char>(byte);
    return code > 127 ? 0 : font.GetGlyphIndex(code);
}

bool GetGlyphScale(const platform::TrueTypeFont& font, float size, const char* style, float& glyphScale) {
    int ascender = 0, descender = 0;
    font.GetAscenderDescender(ascender, descender);
    glyphScale = ComputeGlyphScale(size, ascender, descender);
    // The heights are tested again because ComputeGlyphScale returns a finite 0 for a font without
    // height. The other test catches an infinite or NaN size.
    if (ascender > descender && std::isfinite(glyphScale)) return true;
    Log::Get().Print("[VectorFont] no %s text: size %g in a font from %d to %d units\n", style,
                     static_cast<double>(size), descender, ascender);
    return false;
}

namespace {

// The polyline being drawn by one glyph's outline walk.
class ContourWalk {
public:
    ContourWalk(float glyphScale_, const glm::vec2& pen_, const glm::vec4* color_, SceneNode& node_)
        : glyphScale(glyphScale_), pen(pen_), color(color_), node(node_) {}

    void Step(const platform::GlyphVertex& v) {
        const glm::vec2 end{static_cast<float>(v.x), static_cast<float>(v.y)};
        switch (v.kind) {
        // A move with nothing after it leaves a one-point shape, which VectorShape::Draw skips.
        case platform::GlyphVertex::Move: StartShape(end); break;
        case platform::GlyphVertex::Line: Current().AddPoint(Place(end)); break;
        case platform::GlyphVertex::Quadratic:
            AddCurve([&](std::vector<glm::vec2>& out) {
                FlattenQuadratic(previous, {static_cast<float>(v.cx), static_cast<float>(v.cy)}, end, out);
            });
            break;
        case platform::GlyphVertex::Cubic:
            AddCurve([&](std::vector<glm::vec2>& out) {
                FlattenCubic(previous, {static_cast<float>(v.cx), static_cast<float>(v.cy)},
                             {static_cast<float>(v.cx1), static_cast<float>(v.cy1)}, end, out);
            });
            break;
        default: return; // not a step of ours: it does not become the previous point
        }
        previous = end;
    }

private:
    // Scale first, then pen: point (1000, 500) at scale 0.01 with the pen at (20, 0) lands on (30,
    // 5, 0).
    glm::vec3 Place(const glm::vec2& p) const { return {p * glyphScale + pen, 0.0f}; }

    void StartShape(const glm::vec2& at) {
        shape = node.AddShape();
        if (color) shape->color = *color;
        shape->AddPoint(Place(at));
    }
    // A contour that draws before it moves starts at the previous point.
    VectorShape& Current() {
        // Before any step `previous` is the origin, so such a contour starts at the pen itself.
        if (!shape) StartShape(previous);
        return *shape;
    }
    template <class Flatten> void AddCurve(Flatten flatten) {
        VectorShape& target = Current();
        // The buffer is reused from curve to curve; without clearing it, the last curve's points
        // would be added again.
        points.clear();
        flatten(points);
        for (const glm::vec2& p : points) target.AddPoint(Place(p));
    }

    float glyphScale;
    glm::vec2 pen;
    const glm::vec4* color;
    SceneNode& node;
    VectorShape* shape = nullptr;
    glm::vec2 previous{0.0f, 0.0f};
    std::vector<glm::vec2> points;
};

} // namespace

void AddGlyphContours(std::span<const platform::GlyphVertex> outline, float glyphScale, const glm::vec2& pen,
                      const glm::vec4* color, SceneNode& node) {
    // A fresh walk per call keeps one glyph's last point and shape out of the next. An empty
    // outline adds no shape, and no closing segment is added: a contour closes only if its own
    // steps return to the start.
    ContourWalk walk(glyphScale, pen, color, node);
    for (const platform::GlyphVertex& v : outline) walk.Step(v);
}
