#pragma once
// What every texture upload shares: the file bytes, the size limits, and the
// pixel-unpack state around an upload.
//
//   int length = 0;
//   const uint8_t* bytes = ReadImageBytes(name, length);   // before any GL state is set:
//                                                          // an uncached read draws a loader-bar frame
//   if (!ReadTextureImageInfo(name, bytes, length, info)) ...  // the header; refusals logged
//   if (!FitsTexture(GL_MAX_TEXTURE_SIZE, width, height)) ...  // refuse before decoding
//   { PixelUnpack unpack(pixels);  glTextureSubImage2D(...); }  // alignment back as it was
#include "platform/ImageDecoder.h"

#include <glad/gl.h>

#include <cstdint>
#include <string>

// The file's bytes from the read cache (0-terminated, kept for the process),
// or null with length 0.
const uint8_t* ReadImageBytes(const std::string& fileName, int& length);

// The image's header, as platform::ReadImageInfo reads it; data that the
// decoder's checks refuse gets one log line with the reason.
bool ReadTextureImageInfo(const std::string& fileName, const uint8_t* bytes, int length, platform::ImageInfo& info);

// Both sides positive and within the GL limit `limitName`
// (GL_MAX_TEXTURE_SIZE, GL_MAX_CUBE_MAP_TEXTURE_SIZE, GL_MAX_3D_TEXTURE_SIZE).
bool FitsTexture(GLenum limitName, int width, int height);

// Levels of a full mipmap chain for the larger side.
int MipLevelCount(int width, int height);

// Unpack alignment 4 (1 for a pixel pointer that is not 4-byte aligned, or
// rows of `rowBytes` that are not a multiple of 4: GL would skip to the next
// multiple after every row), no row length or skips, while alive; the
// previous values come back after.
class PixelUnpack {
public:
    explicit PixelUnpack(const void* pixels, int rowBytes = 4);
    ~PixelUnpack();
    PixelUnpack(const PixelUnpack&) = delete;
    PixelUnpack& operator=(const PixelUnpack&) = delete;

private:
    GLint saved[4] = {4, 0, 0, 0};
};
