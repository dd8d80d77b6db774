/*
 * Reads image files and their headers for texture uploads, checks sizes against the GL limits,
 * counts mip levels, and holds the pixel-unpack state for the length of a scope.
 */
#include "nimbar/render/texture/TextureUpload.h"

#include "nimbar/core/FileSystem.h"
#include "nimbar/core/Log.h"

#include <algorithm>
#include <bit>

namespace {
constexpr GLenum kUnpackState[4] = {GL_UNPACK_ALIGNMENT, GL_UNPACK_ROW_LENGTH, GL_UNPACK_SKIP_PIXELS,
                                    GL_UNPACK_SKIP_ROWS};
}

const uint8_t* ReadImageBytes(const std::string& fileName, int& length) {
    length = 0;
    const char* bytes = FileSystem::Get().ReadFile(fileName, length);
    return reinterpret_cast<const uint8_t*>(bytes);
}

bool ReadTextureImageInfo(const std::string& fileName, const uint8_t* bytes, int length, platform::ImageInfo& info) {
    if (platform::ReadImageInfo(bytes, length, info)) return true;
    // A failure that comes without a reason is not logged; the caller sees just the false.
    if (info.refusal) Log::Get().Print("[Texture] %s refused: %s\n", fileName.c_str(), info.refusal);
    return false;
}

bool FitsTexture(GLenum limitName, int width, int height) {
    GLint limit = 0;
    glGetIntegerv(limitName, &limit);
    return width > 0 && height > 0 && width <= limit && height <= limit;
}

int MipLevelCount(int width, int height) {
    // The bit width is the number of halvings down to 1, plus one: 300 x 200 gives 9 levels (300,
    // 150, 75, 37, 18, 9, 4, 2, 1).
    return std::bit_width(static_cast<unsigned>(std::max({width, height, 1})));
}

PixelUnpack::PixelUnpack(const void* pixels, int rowBytes) {
    for (int i = 0; i < 4; ++i) glGetIntegerv(kUnpackState[i], &saved[i]);
    // At alignment 4, rows of 15 bytes (five 3-byte pixels) would be read 16 apart, shearing the
    // picture.
    const bool aligned = reinterpret_cast<uintptr_t>(pixels) % 4 == 0 && rowBytes % 4 == 0;
    glPixelStorei(GL_UNPACK_ALIGNMENT, aligned ? 4 : 1);
    for (int i = 1; i < 4; ++i) glPixelStorei(kUnpackState[i], 0);
}

PixelUnpack::~PixelUnpack() {
    for (int i = 0; i < 4; ++i) glPixelStorei(kUnpackState[i], saved[i]);
}
