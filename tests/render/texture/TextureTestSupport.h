#pragma once
// What the texture tests share: texel read-backs by GL name (no binding
// changes), GL parameters, and the log.
#include "nimbar/core/Log.h"

#include <glad/gl.h>

#include <array>
#include <cstdint>
#include <string>

// One RGBA8 texel of a level, a cube face (as its layer) or a 3D slice.
inline std::array<uint8_t, 4> ReadTexel(GLuint texture, int x, int y, int layer = 0, int level = 0) {
    std::array<uint8_t, 4> texel{};
    glGetTextureSubImage(texture, level, x, y, layer, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, 4, texel.data());
    return texel;
}

inline std::array<float, 4> ReadTexelFloat(GLuint texture, int x, int y, int layer = 0, int level = 0) {
    std::array<float, 4> texel{};
    glGetTextureSubImage(texture, level, x, y, layer, 1, 1, 1, GL_RGBA, GL_FLOAT, sizeof(texel), texel.data());
    return texel;
}

inline GLint TextureParameter(GLuint texture, GLenum what) {
    GLint value = 0;
    glGetTextureParameteriv(texture, what, &value);
    return value;
}

inline GLint LevelParameter(GLuint texture, GLenum what, int level = 0) {
    GLint value = 0;
    glGetTextureLevelParameteriv(texture, level, what, &value);
    return value;
}

inline int CountOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

inline bool Logged(const std::string& what) { return Log::Get().GetText().find(what) != std::string::npos; }
