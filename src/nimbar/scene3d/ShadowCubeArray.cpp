/*
 * Creates the shadow depth texture on first demand and shares it between holders through a weak
 * reference, so that the last holder to let go deletes it and a later Acquire makes a new one.
 */
#include "nimbar/scene3d/ShadowCubeArray.h"

#include "nimbar/render/texture/TextureImage.h"

namespace {

// 512 x 512 x 4 bytes x 6 faces x 24 cubes = 150,994,944, which fits 32 bits.
constexpr uint32_t kBytes = uint32_t{ShadowCubeArray::kSize} * ShadowCubeArray::kSize * 4 *
                            ShadowCubeArray::kFacesPerCube * ShadowCubeArray::kCubes;

// Weak, so this record alone does not keep the texture alive.
std::weak_ptr<ShadowCubeArray>& Shared() {
    static std::weak_ptr<ShadowCubeArray> shared;
    return shared;
}

} // namespace

std::shared_ptr<ShadowCubeArray> ShadowCubeArray::Acquire() {
    std::shared_ptr<ShadowCubeArray> array = Shared().lock();
    if (array) return array;
    array = std::make_shared<ShadowCubeArray>();
    Shared() = array;
    return array;
}

bool ShadowCubeArray::Exists() { return !Shared().expired(); }

ShadowCubeArray::ShadowCubeArray() {
    glCreateTextures(GL_TEXTURE_CUBE_MAP_ARRAY, 1, &name);
    // For a cube-map array the depth counts faces, not cubes: 6 x 24 = 144 layers.
    glTextureStorage3D(name, 1, GL_DEPTH_COMPONENT32F, kSize, kSize, kFacesPerCube * kCubes);
    glTextureParameteri(name, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTextureParameteri(name, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    for (GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
        glTextureParameteri(name, wrap, GL_CLAMP_TO_EDGE);
    TextureImage::LogAllocation("[Texture] alloc depth cubemap array ShadowMaps x24", kSize, kSize, kBytes);
}

ShadowCubeArray::~ShadowCubeArray() {
    glDeleteTextures(1, &name);
    // The cast must come before the minus: negating the unsigned 32-bit count would wrap to a
    // large positive number.
    TextureImage::AddVideoMemory(-static_cast<int64_t>(kBytes));
}
