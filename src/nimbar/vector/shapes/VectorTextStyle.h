#pragma once
// The layout record of vector text: what the text builders (VectorFont.h)
// read, and the pen and glyph scale they leave behind.
//
//   VectorTextStyle style;
//   style.text = "Hello";  style.size = 20.0f;
//   VectorFont::BuildOutlineText(font, style, root, color);
#include <string>

struct VectorTextStyle {
    float size = 20.0f;     // text height, in output units
    std::string text;       // one character per byte
    float scale = 1.0f;     // dot and line styles: glyph bitmaps are rendered at size x scale pixels
    float dotSize = 0.1f;   // dot style: length of each dot's dash
    float penX = 0.0f;      // working pen, reset by each builder
    float penY = 0.0f;
    float glyphScale = 1.0f; // output units (or pixels) per font unit, written by the TrueType builders
};

