#pragma once
// A GL texture with its loading parameters and its size in video memory.
// Images loaded from files are shared by every texture of equal parameters
// (the image list) and freed with their last user; images built in code
// (cube maps for lighting, 3D noise, depth cube maps) belong to one texture
// (the raw list). One counter holds the bytes of every image of both lists;
// log lines show it in megabytes of 1,000,000 bytes.
//
//   Texture::LoadImageFile / Texture::ReleaseImage     // shared images (Texture.h)
//   Texture::AllocateRaw3D / Texture::ReleaseRawImage  // raw images
//   TextureImage::FreeAll();                           // shutdown, while GL exists
//
// The lists and the counter are never destroyed, so textures that die at
// process exit (static ones included) find them still there, and empty.
// Main thread only.
#include "nimbar/render/texture/TextureParams.h"

#include <glad/gl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Texture;

// What made an image, and the GL target it binds to.
enum TextureImageKind : uint8_t {
    ImageKind_Raw2D = 0,      // TEXTURE_2D, accepted by the random fill; no loader makes it
    ImageKind_File = 1,       // TEXTURE_2D, an image file of any other name
    ImageKind_Innk = 2,       // TEXTURE_2D, a name ending "INNK.png"; loads as kind 1
    ImageKind_Rgbh = 3,       // TEXTURE_2D, "RGBH.png"; loads as kind 1
    ImageKind_Nnok = 4,       // TEXTURE_2D, "NNOK.png"; loads as kind 1
    ImageKind_RawCube = 5,    // TEXTURE_CUBE_MAP, accepted by the random fill; no loader makes it
    ImageKind_Canvas = 6,     // TEXTURE_CUBE_MAP, "-CANVAS.png" / "-CANVAS.jpg": six faces on one canvas
    ImageKind_Faces = 7,      // TEXTURE_CUBE_MAP, "-FACE.png" / "-FACE.jpg": six face files
    ImageKind_EnvMap = 8,     // TEXTURE_CUBE_MAP, "envmap.hdr" in any case: equirectangular picture
    ImageKind_Lighting = 9,   // TEXTURE_CUBE_MAP, irradiance or prefiltered map
    ImageKind_DepthCube = 10, // TEXTURE_CUBE_MAP, depth cube map (shadows)
    ImageKind_Raw3D = 11,     // TEXTURE_3D
    ImageKind_Raw1D = 12,     // TEXTURE_1D, accepted by the random fill; no loader makes it
    ImageKind_Brdf = 13,      // TEXTURE_2D, BRDF integration map
    ImageKind_None = 14,      // no image (Texture::GetImageKind)
};

// GL_TEXTURE_2D, _CUBE_MAP, _3D or _1D; 0 for ImageKind_None and unknown kinds.
GLenum TextureTargetOfKind(int kind);
bool IsCubeMapKind(int kind);
// Where drawing code binds a texture of that kind: its target, and
// GL_TEXTURE_2D for a texture without an image (render buffers, special
// names, framebuffers all hold 2D pictures).
GLenum TextureBindTarget(int kind);

// Megabytes as the log lines show them: the counter divided as a signed
// 64-bit value, one image's bytes as an unsigned 32-bit value.
int64_t VideoMegabytes(int64_t counterBytes);
uint32_t VideoMegabytes(uint32_t imageBytes);

class TextureImage {
public:
    TextureImage() = default;
    ~TextureImage() = default; // the GL texture goes with Free
    TextureImage(const TextureImage&) = delete;
    TextureImage& operator=(const TextureImage&) = delete;

    // An empty name is kind 1; then "INNK.png" 2, "RGBH.png" 3, "NNOK.png" 4
    // (exact case); "envmap.hdr" in any ASCII case 8; at least 15 characters
    // ending "-FACE.png" or "-FACE.jpg" 7; at least 17 ending "-CANVAS.png"
    // or "-CANVAS.jpg" 6; anything else 1.
    static int KindFromFileName(const std::string& fileName);

    // Both names, filter and wraps equal (the key is not compared).
    bool HasParams(const TextureParams& other) const;
    void SetParams(const TextureParams& other);

    // Takes `image` out of its list, subtracts its bytes, logs
    // "[Texture] free image %s --> vram=%dMo" with the counter already
    // reduced, and deletes its GL texture and the record.
    static void Free(TextureImage* image);
    // Frees every shared image, then every raw image, clearing each user's
    // link to it first. Both lists end empty, and so do the lighting maps
    // the builders keep (Texture::ReleaseRenderedLightingMaps).
    static void FreeAll();

    // Adds `bytes` to the counter and logs the allocation line ending
    // " (%dx%d) --> vram=%dMo (+%dMo)" after `head`, or " FAILED!" after it
    // when bytes is 0. One log call, so the line stays whole.
    static void LogAllocation(const std::string& head, uint32_t width, uint32_t height, uint32_t bytes);

    static std::vector<std::unique_ptr<TextureImage>>& SharedImages();
    static std::vector<std::unique_ptr<TextureImage>>& RawImages();
    // Bytes of every image of both lists.
    static int64_t GetVideoMemory();
    static void AddVideoMemory(int64_t bytes);

    TextureParams params;   // the file name names the image in every log line
    uint32_t bytes = 0;     // video memory counted for it; 0 for a failed load
    uint32_t width = 0, height = 0, depth = 0; // texels; depth for 3D images only
    int32_t channels = 0;   // the file's own channel count; 4 for images built in code
    uint8_t kind = ImageKind_File;
    GLuint glName = 0;
    std::vector<Texture*> users; // a shared image is freed when this empties
};
