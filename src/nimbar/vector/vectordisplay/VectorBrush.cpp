/*
 * Computes the default brush's texels on the CPU and keeps them in one GL texture under a
 * file-wide name. The first get builds the texture and later gets return the same name until a
 * release zeroes it, so a release must come while the context still exists or the next context
 * would be handed a stale name.
 */
#include "nimbar/vector/vectordisplay/VectorBrush.h"

#include "nimbar/core/Log.h"

#include <algorithm>
#include <cmath>

namespace {

// The name belongs to the context it was made in: the application deletes it
// at shutdown, and the next context makes its own.
GLuint brushTexture = 0;

} // namespace

std::vector<uint8_t> MakeVectorBrushTexels() {
    std::vector<uint8_t> texels(static_cast<size_t>(kVectorBrushSize * kVectorBrushSize * 4), 255);
    for (int j = 0; j < kVectorBrushSize; ++j) {
        for (int i = 0; i < kVectorBrushSize; ++i) {
            const double d = std::sqrt(double((i - 32) * (i - 32) + (j - 32) * (j - 32)));
            // At d = 16 the power is 1/16, and 255 / 16 = 15.9 is stored as 15. From d = 32 on it
            // stays at 1/256, which truncates to 0, so the corners are fully transparent.
            const double alpha = std::clamp(std::pow(16.0, -2.0 * std::min(d / 32.0, 1.0)), 0.0, 1.0);
            texels[static_cast<size_t>((j * kVectorBrushSize + i) * 4 + 3)] = static_cast<uint8_t>(255.0 * alpha);
        }
    }
    return texels;
}

GLuint GetVectorBrushTexture() {
    if (brushTexture) return brushTexture;
    const std::vector<uint8_t> texels = MakeVectorBrushTexels();
    glCreateTextures(GL_TEXTURE_2D, 1, &brushTexture);
    glTextureParameteri(brushTexture, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTextureParameteri(brushTexture, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTextureParameteri(brushTexture, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTextureParameteri(brushTexture, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTextureStorage2D(brushTexture, 1, GL_RGBA8, kVectorBrushSize, kVectorBrushSize);
    glTextureSubImage2D(brushTexture, 0, 0, 0, kVectorBrushSize, kVectorBrushSize, GL_RGBA, GL_UNSIGNED_BYTE,
                        texels.data());
    if (const GLenum error = glGetError()) Log::Get().Print("[VectorDisplay] opengl error in %s: %d\n", "glTexImage2D", error);
    return brushTexture;
}

void ReleaseVectorBrushTexture() {
    if (brushTexture) glDeleteTextures(1, &brushTexture);
    brushTexture = 0;
}
