// Cube maps from files: one canvas of six faces, or six face files.
#include "nimbar/render/texture/Texture.h"

#include "nimbar/render/texture/CubeMapLayout.h"
#include "nimbar/render/texture/TextureUpload.h"
#include "platform/ImageDecoder.h"

#include <algorithm>
#include <array>

namespace {

constexpr uint32_t kCubeBytesPerTexel = 24; // six RGBA8 faces

// The cube must be a cube-map name without storage, since immutable storage can be given only
// once. One call allocates all six faces.
void AllocateColorCube(GLuint cube, int face) {
    glTextureStorage2D(cube, 1, GL_RGBA8, face, face);
    glTextureParameteri(cube, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTextureParameteri(cube, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    for (GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
        glTextureParameteri(cube, wrap, GL_CLAMP_TO_EDGE);
}

// Called last by both loaders, so a load that returns early leaves the target's size and byte
// count as they were.
void FinishCube(TextureImage& target, int face) {
    target.width = target.height = static_cast<uint32_t>(face);
    target.bytes = static_cast<uint32_t>(face) * static_cast<uint32_t>(face) * kCubeBytesPerTexel;
}

// The canvas as a 2D texture to copy faces from.
GLuint UploadCanvas(const platform::DecodedImage& canvas) {
    GLuint texture = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &texture);
    glTextureStorage2D(texture, 1, GL_RGBA8, canvas.width, canvas.height);
    glTextureParameteri(texture, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTextureParameteri(texture, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTextureParameteri(texture, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTextureParameteri(texture, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    PixelUnpack unpack(canvas.pixels.get());
    glTextureSubImage2D(texture, 0, 0, 0, canvas.width, canvas.height, GL_RGBA, GL_UNSIGNED_BYTE,
                        canvas.pixels.get());
    return texture;
}

// A face file decoded as the file lies (no flip); empty when it is missing,
// undecodable or larger than a cube face may be.
platform::DecodedImage DecodeFace(const std::string& fileName) {
    int length = 0;
    const uint8_t* bytes = ReadImageBytes(fileName, length);
    platform::ImageInfo info;
    // The dimensions are checked before decoding, so an oversized file costs no pixel buffer.
    if (!ReadTextureImageInfo(fileName, bytes, length, info) ||
        !FitsTexture(GL_MAX_CUBE_MAP_TEXTURE_SIZE, info.width, info.height))
        return {};
    return platform::DecodeImageRgba8(bytes, length, false);
}

} // namespace

void Texture::LoadCanvas(TextureImage& target) {
    const int column = CanvasColumn(target.params.fileName);
    int length = 0;
    const uint8_t* bytes = ReadImageBytes(target.params.fileName, length);
    platform::ImageInfo info;
    if (!ReadTextureImageInfo(target.params.fileName, bytes, length, info)) return;
    const int face = CanvasFaceSize(info.width, info.height);
    // Two limits apply, because the whole canvas becomes a 2D texture first and the cube is made
    // from it. A 4096 x 3072 canvas has to pass with its own size and with a face of 1024.
    if (!FitsTexture(GL_MAX_TEXTURE_SIZE, info.width, info.height) || !FitsTexture(GL_MAX_CUBE_MAP_TEXTURE_SIZE, face, face))
        return;
    const platform::DecodedImage canvas = platform::DecodeImageRgba8(bytes, length, false);
    if (!canvas.pixels) return;

    const GLuint source = UploadCanvas(canvas);
    AllocateColorCube(target.glName, face);
    for (int f = 0; f < kCubeFaceCount; ++f) {
        const CanvasRegion region = CanvasFaceRegion(f, column, canvas.width, canvas.height);
        // A face that lies wholly outside the canvas gets no copy, and one that is cut off gets a
        // partial copy; the texels not covered stay undefined.
        if (region.width <= 0 || region.height <= 0) continue;
        // The copy treats the cube map as six layers, so the face number is the destination z and
        // the depth is 1. Source and cube are both RGBA8, which keeps their formats compatible for
        // a raw copy.
        glCopyImageSubData(source, GL_TEXTURE_2D, 0, region.x, region.y, 0, target.glName, GL_TEXTURE_CUBE_MAP, 0, 0,
                           0, f, region.width, region.height, 1);
    }
    glDeleteTextures(1, &source);
    FinishCube(target, face);
}

void Texture::LoadFaces(TextureImage& target) {
    // Every file is read before GL state is touched (an uncached read draws
    // a loader-bar frame).
    std::array<platform::DecodedImage, kCubeFaceCount> faces;
    const auto names = FaceFileNames(target.params.fileName);
    for (size_t f = 0; f < faces.size(); ++f) faces[f] = DecodeFace(names[f]);
    // One size has to serve all six faces, so the largest width or height wins. If five files are
    // 512 x 512 and one is 256 x 256, the cube is 512 and the small image fills only a quarter of
    // its face, from texel (0, 0).
    int face = 0;
    for (const auto& decoded : faces) face = std::max({face, decoded.width, decoded.height});
    // No image brought a size, so the function returns before the cube gets any storage.
    if (face == 0) return;

    AllocateColorCube(target.glName, face);
    for (size_t f = 0; f < faces.size(); ++f) {
        const platform::DecodedImage& decoded = faces[f];
        if (!decoded.pixels) continue; // that face stays undefined
        PixelUnpack unpack(decoded.pixels.get());
        // As in LoadCanvas, the face is addressed as a layer through the z offset.
        glTextureSubImage3D(target.glName, 0, 0, 0, static_cast<GLint>(f), decoded.width, decoded.height, 1, GL_RGBA,
                            GL_UNSIGNED_BYTE, decoded.pixels.get());
    }
    FinishCube(target, face);
}
