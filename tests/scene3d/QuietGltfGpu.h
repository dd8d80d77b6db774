#pragma once
// Models that load without GL: a GPU side that does nothing, for the unit
// tests (nodes, meshes, materials and table entries are made all the same;
// textures keep drawing the placeholder).
//
//   QuietGltfGpuScope quiet;   // before the effects and models that load through it
#include "nimbar/render/texture/Texture.h"
#include "nimbar/scene3d/GltfGpu.h"

class QuietGltfGpu : public GltfGpu {
public:
    int GetMaxSize() const override { return 16384; }
    void Upload(TextureLoadOrder&) override {}
    void LoadPlaceholder(Texture& placeholder, const char* file) override { placeholder.params.fileName = file; }
    void UploadPrimitive(GltfPrimitive&, const platform::GltfDocument&, const GltfAttributeLocations&) override {}
    void ReleasePrimitive(GltfPrimitive&) override {}
};

// While alive, models loading use a QuietGltfGpu.
class QuietGltfGpuScope {
public:
    QuietGltfGpuScope() { GltfGpu::SetCurrent(&gpu); }
    ~QuietGltfGpuScope() { GltfGpu::SetCurrent(nullptr); }
    QuietGltfGpuScope(const QuietGltfGpuScope&) = delete;
    QuietGltfGpuScope& operator=(const QuietGltfGpuScope&) = delete;

private:
    QuietGltfGpu gpu;
};
