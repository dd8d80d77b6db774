#pragma once
// What the TrueType text builders share: the glyph of a text byte, the glyph
// scale of a font at a size, and the walk that turns a glyph outline into
// polylines.
//
//   const platform::TrueTypeFont* font = GetTrueTypeFont(vectorFont, "outline");
//   float glyphScale = 0.0f;
//   if (font && GetGlyphScale(*font, style.size, "outline", glyphScale)) ...
//   AddGlyphContours(font->GetGlyphShape(glyph), glyphScale, pen, &color, *child);
#include "platform/TrueTypeFont.h"

#include <glm/glm.hpp>

#include <span>

class SceneNode;
class VectorFont;

// Output units per font unit for text `size` high from descender to
// ascender (the horizontal header's, in font units); 0 when the ascender is
// not above the descender.
float ComputeGlyphScale(float size, int ascender, int descender);
// The font's TrueType font; null (with a log line naming the style) for no
// font or the stroke font.
const platform::TrueTypeFont* GetTrueTypeFont(const VectorFont* font, const char* style);
// The glyph of one byte of text; bytes above 127 give glyph 0, the missing
// glyph, as they name no character on their own.
int GetGlyphOfByte(const platform::TrueTypeFont& font, char byte);
// size / (ascender - descender) in `glyphScale`; false, with a log line,
// when the font's ascender is not above its descender or the scale is no
// finite number.
bool GetGlyphScale(const platform::TrueTypeFont& font, float size, const char* style, float& glyphScale);

// One polyline in `node` per contour of the outline, curves flattened in
// font units, each point placed at vertex x glyphScale + pen (z = 0). The
// shapes take `color` when given. A contour that draws before it moves
// starts at the previous point (the origin at first); unknown vertex kinds
// are skipped.
void AddGlyphContours(std::span<const platform::GlyphVertex> outline, float glyphScale, const glm::vec2& pen,
                      const glm::vec4* color, SceneNode& node);
