/*
 * Fills texels from a repeatable generator, one step per texel.
 */
#include "nimbar/render/texture/TextureNoise.h"

std::vector<uint8_t> RandomTexels(size_t texelCount) {
    std::vector<uint8_t> texels(texelCount * 4);
    uint32_t x = 0;
    for (size_t k = 0; k < texelCount; ++k) {
        // Unsigned wrap is the modulus. The first step gives 0x3C6EF35F, so texel 0 is 60, 110,
        // 243, 95.
        x = x * 1664525u + 1013904223u;
        for (int byte = 0; byte < 4; ++byte) texels[k * 4 + static_cast<size_t>(byte)] = static_cast<uint8_t>(x >> (24 - 8 * byte));
    }
    return texels;
}
