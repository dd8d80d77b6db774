#pragma once
// Textured quads of the production's vector objects: each quad is its own
// draw batch (a new key of TexturedQuadCounter), its corners carry their
// texture coordinates as bytes in their flag words.
//
//   VectorVertex c = corner;
//   c.flags = TextureCornerFlags(TextureByte(0.25f), 128, PTF_TRIANGLE_DISCARDLINE);
//   display.AddTexturedQuad(c0, c1, c2, c3, TexturedQuadSetup(texture));
#include "nimbar/vector/vectordisplay/VectorVertex.h"

#include <cstdint>

class Texture;

// Binds the texture to a picture file of the data, loading it unless
// another texture holds it already.
void LoadPicture(Texture& texture, const char* file);

// The next batch key, the texture's GL name (resolving first), no second
// texture, the display's neutral uv setup (offset 0, scale 1) and the neutral
// material. The display reads the uv setup as offset and scale: any other
// value would move or stretch the coordinates, and a clamped effect output
// would then show one edge texel over the whole quad.
VectorTextureSetup TexturedQuadSetup(Texture& texture);

// trunc(255 x value) as a byte: clamped in float first, NaN as 0, so that a
// wild value from a file never meets an undefined conversion.
uint8_t TextureByte(float value);

// (u << 24) | (v << 16) | the 2D mapping bit | `bits`, built unsigned: a u
// above 127 reaches the sign bit of the stored word.
int32_t TextureCornerFlags(uint8_t u, uint8_t v, int32_t bits);

// The bytes back from a flag word.
inline uint8_t TextureU(int32_t flags) { return static_cast<uint8_t>(static_cast<uint32_t>(flags) >> 24); }
inline uint8_t TextureV(int32_t flags) { return static_cast<uint8_t>(static_cast<uint32_t>(flags) >> 16); }
