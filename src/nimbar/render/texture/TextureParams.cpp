/*
 * Translates filter and wrap codes into GL values, with a fallback for unknown codes, and sets
 * them on a texture.
 */
#include "nimbar/render/texture/TextureParams.h"

GLint TextureMinFilter(int32_t filter) {
    switch (filter) {
    case 0: return GL_NEAREST;
    case 2: return GL_NEAREST_MIPMAP_NEAREST;
    case 3: return GL_LINEAR_MIPMAP_NEAREST;
    case 4: return GL_NEAREST_MIPMAP_LINEAR;
    case 5: return GL_LINEAR_MIPMAP_LINEAR;
    default: return GL_LINEAR;
    }
}

GLint TextureMagFilter(int32_t filter) {
    // Magnification uses no mipmaps and GL rejects mipmap filters here, so only the code's texel
    // part counts.
    return filter == 0 || filter == 2 || filter == 4 ? GL_NEAREST : GL_LINEAR;
}

GLint TextureWrap(int32_t wrap) {
    switch (wrap) {
    case 0: return GL_CLAMP_TO_EDGE;
    case 1: return GL_MIRRORED_REPEAT;
    default: return GL_REPEAT;
    }
}

// Must agree with the mipmap cases of TextureMinFilter: sampling through a mipmap filter needs the
// levels this makes the loader build.
bool IsMipmapFilter(int32_t filter) { return filter >= 2 && filter <= 5; }

void ApplySampling(GLuint texture, const TextureParams& params) {
    glTextureParameteri(texture, GL_TEXTURE_WRAP_S, TextureWrap(params.wrapU));
    glTextureParameteri(texture, GL_TEXTURE_WRAP_T, TextureWrap(params.wrapV));
    glTextureParameteri(texture, GL_TEXTURE_MIN_FILTER, TextureMinFilter(params.filter));
    glTextureParameteri(texture, GL_TEXTURE_MAG_FILTER, TextureMagFilter(params.filter));
}
