#pragma once
// The brush that lines and dots are drawn with when their params name no
// texture: 64 x 64 RGBA8, white, alpha falling from 255 at the centre to 0
// at distance 32. One per GL context, shared by every vector display.
//
//   GLuint brush = GetVectorBrushTexture();   // made on first use
//   ReleaseVectorBrushTexture();              // at shutdown, while the context exists
#include <glad/gl.h>

#include <cstdint>
#include <vector>

constexpr int kVectorBrushSize = 64;

// The texels, rows from the bottom: 255 x clamp(16 ^ (-2 x min(d / 32, 1)), 0, 1) truncated.
std::vector<uint8_t> MakeVectorBrushTexels();

GLuint GetVectorBrushTexture();
void ReleaseVectorBrushTexture();
