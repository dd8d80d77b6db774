#pragma once
// Overlay text at pixel positions of the current viewport (origin top left,
// the position is the text's baseline start), in the screen font
// "font/PIXEARG_.TTF" at 16 pixels, through one process-wide StashFont.
//
//   DrawDebugText(16, 16, {0, 1, 0, 1}, "60.0 FPS");   // any time during a frame
//   ReleaseDebugText();                                // shutdown (ReleaseBuiltinShaders does it)
//
// The first call loads the font. Each call leaves blending on (colour added,
// alpha kept at its maximum) and the depth test off.
#include <glm/vec4.hpp>

#include <cstdint>
#include <string>

class StashFont;

void DrawDebugText(float x, float y, const glm::vec4& color, const std::string& text);
// Gives back the glyph atlas while the GL context exists; the next
// DrawDebugText loads the font again.
void ReleaseDebugText();
// The overlay's process-wide font (built before main with the engine's globals).
StashFont& GetDebugTextFont();

// Red in the low byte, alpha in the high byte; each byte the integer part of
// 255 x the component, components outside 0..1 (and NaN) taken as 0 or 1.
uint32_t PackDebugTextColor(const glm::vec4& color);
