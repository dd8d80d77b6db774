// Images built in code and owned by one texture: 3D noise, depth cube maps
// and views of depth cube-map arrays.
#include "nimbar/render/texture/Texture.h"

#include "nimbar/core/Log.h"
#include "nimbar/render/texture/CubeMapLayout.h"
#include "nimbar/render/texture/TextureNoise.h"
#include "nimbar/render/texture/TextureUpload.h"

#include <vector>

namespace {

constexpr int kNoiseSide = 32;
constexpr const char* kNoiseName = "Noise3d_Buf";

// Leaves out depth cubes, whose texels are not the RGBA bytes that FillRandom uploads.
bool IsRandomFillKind(int kind) {
    return kind == ImageKind_Raw2D || kind == ImageKind_RawCube || kind == ImageKind_Raw3D || kind == ImageKind_Raw1D;
}

size_t TexelCount(const TextureImage& image) {
    switch (image.kind) {
    case ImageKind_Raw1D: return image.width;
    // Widening the first factor makes the whole product size_t, so it cannot wrap in 32 bits.
    case ImageKind_Raw3D: return size_t{image.width} * image.height * image.depth;
    default: return size_t{image.width} * image.height; // one face of a cube map
    }
}

} // namespace

// Creates a 32x32x32 RGBA8 volume that starts out as zeros; FillRandom can put noise into it
// later.
void Texture::AllocateRaw3D() {
    TextureImage& raw = CreateRawImage(ImageKind_Raw3D, kNoiseSide, kNoiseSide, kNoiseName, params);
    // The depth is set here because CreateRawImage is given only a width and a height; TexelCount
    // and FillRandom rely on it.
    raw.depth = kNoiseSide;
    // Four bytes per RGBA8 texel: 32 * 32 * 32 * 4 = 131072.
    raw.bytes = kNoiseSide * kNoiseSide * kNoiseSide * 4;
    // Added before the log line, so the printed total already includes this volume.
    TextureImage::AddVideoMemory(raw.bytes);
    Log::Get().Print("[Texture] alloc raw3d %s (%dx%dx%d) --> vram=%dMo (+%dMo)\n", kNoiseName, kNoiseSide, kNoiseSide,
                     kNoiseSide, static_cast<int>(VideoMegabytes(TextureImage::GetVideoMemory())),
                     static_cast<int>(VideoMegabytes(raw.bytes)));

    glCreateTextures(GL_TEXTURE_3D, 1, &raw.glName);
    // One wrap setting, the U one, serves all three axes.
    for (GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
        glTextureParameteri(raw.glName, wrap, TextureWrap(params.wrapU));
    glTextureParameteri(raw.glName, GL_TEXTURE_MIN_FILTER, TextureMinFilter(params.filter));
    glTextureParameteri(raw.glName, GL_TEXTURE_MAG_FILTER, TextureMagFilter(params.filter));
    glTextureStorage3D(raw.glName, 1, GL_RGBA8, kNoiseSide, kNoiseSide, kNoiseSide);
    // glTextureStorage3D leaves the contents undefined, so zeros are uploaded to give the volume a
    // known start.
    const std::vector<uint8_t> zeros(raw.bytes, 0);
    PixelUnpack unpack(zeros.data());
    glTextureSubImage3D(raw.glName, 0, 0, 0, 0, kNoiseSide, kNoiseSide, kNoiseSide, GL_RGBA, GL_UNSIGNED_BYTE,
                        zeros.data());
}

void Texture::FillRandom() {
    // Besides guarding against a missing image, this check limits the switch below to four kinds,
    // so its default case can only be Raw1D.
    if (!rawImage || !IsRandomFillKind(rawImage->kind)) return;
    const TextureImage& raw = *rawImage;
    const std::vector<uint8_t> texels = RandomTexels(TexelCount(raw));
    const GLsizei width = static_cast<GLsizei>(raw.width), height = static_cast<GLsizei>(raw.height);
    PixelUnpack unpack(texels.data());
    switch (raw.kind) {
    case ImageKind_Raw2D:
        glTextureSubImage2D(raw.glName, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        break;
    case ImageKind_RawCube: // the same texels on every face
        // When a cube map is updated by name, its faces count as layers: the face index is the z
        // offset and the depth is 1. One face of texels is therefore enough for six uploads.
        for (int face = 0; face < kCubeFaceCount; ++face)
            glTextureSubImage3D(raw.glName, 0, 0, 0, face, width, height, 1, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        break;
    case ImageKind_Raw3D:
        glTextureSubImage3D(raw.glName, 0, 0, 0, 0, width, height, static_cast<GLsizei>(raw.depth), GL_RGBA,
                            GL_UNSIGNED_BYTE, texels.data());
        break;
    default: glTextureSubImage1D(raw.glName, 0, 0, width, GL_RGBA, GL_UNSIGNED_BYTE, texels.data()); break;
    }
}

void Texture::AllocateDepthCubemap(Texture& texture, const std::string& name, int size) {
    const bool fits = FitsTexture(GL_MAX_CUBE_MAP_TEXTURE_SIZE, size, size);
    // A size that does not fit is recorded as 0 by 0; the texture name still exists, but gets no
    // storage.
    const uint32_t side = fits ? static_cast<uint32_t>(size) : 0;
    TextureImage& raw = texture.CreateRawImage(ImageKind_DepthCube, side, side, name, texture.params);
    // Six faces of four bytes per 32-bit float depth: a side of 1024 takes 1024 * 1024 * 24 =
    // 25165824 bytes.
    raw.bytes = side * side * 24;
    glCreateTextures(GL_TEXTURE_CUBE_MAP, 1, &raw.glName);
    // Nearest filtering returns stored depths as they are, without blending neighbours across an
    // edge.
    glTextureParameteri(raw.glName, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTextureParameteri(raw.glName, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    for (GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
        glTextureParameteri(raw.glName, wrap, GL_CLAMP_TO_EDGE);
    // For a cube map this one call allocates the six faces.
    if (fits) glTextureStorage2D(raw.glName, 1, GL_DEPTH_COMPONENT32F, size, size);
    TextureImage::LogAllocation("[Texture] alloc raw cubemap " + name, side, side, raw.bytes);
}

// Wraps six layers of an existing cube-map array as a cube map of its own. The view shares the
// array's storage, so no bytes are counted here. The array must have immutable storage in a
// compatible format, and firstLayer counts faces, not cubes: 12 covers layers 12 to 17, the third
// cube.
void Texture::AttachDepthCubeView(Texture& texture, const std::string& name, GLuint cubeArray, int firstLayer,
                                  int size) {
    // Only the recorded size comes from this argument; the view takes its real dimensions from the
    // array.
    const uint32_t side = size > 0 ? static_cast<uint32_t>(size) : 0;
    TextureImage& raw = texture.CreateRawImage(ImageKind_DepthCube, side, side, name, texture.params);
    // A view needs a name that was never bound: glGenTextures, not glCreateTextures.
    glGenTextures(1, &raw.glName);
    // This call turns the reserved name into a texture, so the parameter calls by name have to
    // follow it.
    glTextureView(raw.glName, GL_TEXTURE_CUBE_MAP, cubeArray, GL_DEPTH_COMPONENT32F, 0, 1,
                  static_cast<GLuint>(firstLayer), kCubeFaceCount);
    // A view has its own sampling state, so these settings leave the array's filter and wrap
    // alone.
    glTextureParameteri(raw.glName, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTextureParameteri(raw.glName, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    for (GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
        glTextureParameteri(raw.glName, wrap, GL_CLAMP_TO_EDGE);
    Log::Get().Print("[Texture] view cubemap %s (%ux%u) of layers %d..%d\n", name.c_str(), side, side, firstLayer,
                     firstLayer + kCubeFaceCount - 1);
}
