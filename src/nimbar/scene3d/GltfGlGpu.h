#pragma once
// The GL side of a glTF model's load: the placeholder resolved from its file,
// primitives through GltfPrimitiveUpload, and each finished image a 2D
// texture of its own channel count (R8, RG8, RGB8 or RGBA8) with the
// sampler's filter (mipmaps when it asks for them) and wraps, attached to its
// table entry, which then draws it instead of the placeholder.
#include "nimbar/scene3d/GltfGpu.h"

class GltfGlGpu : public GltfGpu {
public:
    int GetMaxSize() const override; // GL_MAX_TEXTURE_SIZE
    void Upload(TextureLoadOrder& order) override;
    void LoadPlaceholder(Texture& placeholder, const char* file) override;
    void UploadPrimitive(GltfPrimitive& primitive, const platform::GltfDocument& document,
                         const GltfAttributeLocations& locations) override;
    void ReleasePrimitive(GltfPrimitive& primitive) override;
};
