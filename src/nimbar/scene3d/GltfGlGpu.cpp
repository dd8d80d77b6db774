/*
 * Turns decoded pixels into GL textures attached to their table entries, and passes primitive work
 * on to the free functions of the same names. It also keeps the program-wide choice of GltfGpu:
 * one pointer, with null standing for a single GL instance made on first use.
 */
#include "nimbar/scene3d/GltfGlGpu.h"

#include "nimbar/render/texture/Texture.h"
#include "nimbar/render/texture/TextureUpload.h"

#include <glad/gl.h>

namespace {

struct PixelFormat {
    GLenum internalFormat;
    GLenum format;
};
// By channel count - 1.
constexpr PixelFormat kFormats[] = {{GL_R8, GL_RED}, {GL_RG8, GL_RG}, {GL_RGB8, GL_RGB}, {GL_RGBA8, GL_RGBA}};

GltfGpu* current = nullptr; // null: the GL's

} // namespace

GltfGpu& GltfGpu::Current() {
    static GltfGlGpu gl;
    return current ? *current : gl;
}

// The pointer is not owned. The object must outlive every model loaded with it, since a model
// keeps its address to release its primitives later.
void GltfGpu::SetCurrent(GltfGpu* gpu) { current = gpu; }

int GltfGlGpu::GetMaxSize() const {
    GLint limit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    return limit;
}

void GltfGlGpu::Upload(TextureLoadOrder& order) {
    // Any other channel count would index outside kFormats; such an order leaves its entry
    // untouched.
    if (order.channels < 1 || order.channels > 4 || !order.texture) return;
    const PixelFormat& format = kFormats[order.channels - 1];
    const bool mipmaps = IsMipmapFilter(order.params.filter);
    GLuint name = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &name);
    // This storage has a fixed number of levels, so the whole mipmap chain must be reserved here
    // for glGenerateTextureMipmap to fill.
    glTextureStorage2D(name, mipmaps ? MipLevelCount(order.width, order.height) : 1, format.internalFormat,
                       order.width, order.height);
    {
        // Rows of 211 RGB pixels are 633 bytes: GL must not skip to a multiple of 4 after each.
        PixelUnpack unpack(order.pixels.get(), order.width * order.channels);
        glTextureSubImage2D(name, 0, 0, 0, order.width, order.height, format.format, GL_UNSIGNED_BYTE,
                            order.pixels.get());
    }
    if (mipmaps) glGenerateTextureMipmap(name);
    ApplySampling(name, order.params);
    Texture::AttachImage(*order.texture, order.params, name, static_cast<uint16_t>(order.width),
                         static_cast<uint16_t>(order.height));
    // The texture draws its own image from now on.
    order.texture->aliasOn = 0;
    order.texture->alias = nullptr;
}

void GltfGlGpu::LoadPlaceholder(Texture& placeholder, const char* file) {
    // Resolve is not passed the file, so the name must be set before it, and after Clear.
    placeholder.Clear();
    placeholder.params.fileName = file;
    placeholder.Resolve(nullptr);
}

// Without the leading :: the call would find this member again and recurse without end.
void GltfGlGpu::UploadPrimitive(GltfPrimitive& primitive, const platform::GltfDocument& document,
                                const GltfAttributeLocations& locations) {
    ::UploadPrimitive(primitive, document, locations);
}

void GltfGlGpu::ReleasePrimitive(GltfPrimitive& primitive) { ::ReleasePrimitive(primitive); }
