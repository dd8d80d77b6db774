#pragma once
// A texture reference resolved by name: an image file, a texture variable,
// another effect's output buffer, or a special name.
//
// Minimal form: the parameters the attribute tree addresses (a Texture
// attribute's ".TexFile", ".TexRef", ".TexFilter", ".TexWrapU", ".TexWrapV",
// ".Uv", ".Mat") with their defaults; resolving and binding come later.
#include "nimbar/core/Dependency.h"

#include <glm/vec4.hpp>

#include <cstdint>
#include <string>

struct TextureParams {
    std::string fileName;      // image path in the data archive
    std::string referenceName; // effect name, "name#Depth", variable element or special name
    int32_t filter = 1;        // 0..5: "Nearest Pixel / No Mipmap" .. "Linear Pixel / Linear Mipmap"
    int32_t wrapU = 2;         // 0 clamp, 1 mirror, 2 repeat
    int32_t wrapV = 2;
};

class Texture : public Dependency {
public:
    TextureParams params;
    glm::vec4 uv{1.0f};  // placement values read by TEXTUREUV uniforms
    glm::vec4 mat{1.0f}; // placement values read by TEXTUREMAT uniforms
};
