/*
 * Loads pictures and builds the setup and packed corner flags of textured triangles.
 */
#include "veltrions/tesmar/VectorObjects/TexturedQuad.h"

#include "nimbar/render/texture/Texture.h"

#include <algorithm>
#include <cmath>

void LoadPicture(Texture& texture, const char* file) {
    texture.Clear();
    texture.params.fileName = file;
    texture.Resolve(nullptr);
}

VectorTextureSetup TexturedQuadSetup(Texture& texture) {
    VectorTextureSetup setup;
    // Each call uses up a key, so call once per quad and share the setup between its triangles.
    setup.batchKey = TexturedQuadCounter++;
    setup.texture = texture.GetGLTexture();
    setup.secondTexture = 0;
    setup.uvSetup = {0.0f, 0.0f, 1.0f, 1.0f};
    setup.materialSetup = {1.0f, 1.0f, 1.0f, 1.0f};
    return setup;
}

uint8_t TextureByte(float value) {
    // Truncates rather than rounds: 0.5 gives 127.
    const float scaled = std::trunc(255.0f * value);
    if (!(scaled > 0.0f)) return 0; // NaN too
    return static_cast<uint8_t>(std::min(scaled, 255.0f));
}

int32_t TextureCornerFlags(uint8_t u, uint8_t v, int32_t bits) {
    // For example u = 255, v = 128 and bits = 4 give 0xFF80000C.
    const uint32_t word = (uint32_t{u} << 24) | (uint32_t{v} << 16) | 8u | static_cast<uint32_t>(bits & 0xff);
    return static_cast<int32_t>(word);
}
