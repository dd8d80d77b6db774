#pragma once
// The GPU work of a glTF model's load, behind one interface: the placeholder
// image, the primitives' buffers and the decoded images. The engine's is the
// GL (GltfGlGpu); unit tests, which have no GL, put one in that does nothing,
// so a model loads there all the same (nodes, meshes, materials, table entries).
//
//   GltfGpu::SetCurrent(&quiet);   // a test's; models loading from now on use it
//   GltfGpu::SetCurrent(nullptr);  // the GL's again
//
// A model keeps the one it loaded with until it unloads.
#include "nimbar/scene3d/GltfMesh.h"
#include "nimbar/scene3d/GltfPrimitiveUpload.h"
#include "nimbar/scene3d/GltfTextureJobs.h"
#include "platform/GltfDocument.h"

class Texture;

class GltfGpu : public GltfImageUploader {
public:
    // Makes `placeholder` show the image file `file`.
    virtual void LoadPlaceholder(Texture& placeholder, const char* file) = 0;
    virtual void UploadPrimitive(GltfPrimitive& primitive, const platform::GltfDocument& document,
                                 const GltfAttributeLocations& locations) = 0;
    virtual void ReleasePrimitive(GltfPrimitive& primitive) = 0;

    // What models loading from now on use; the GL's unless set.
    static GltfGpu& Current();
    // Null puts the GL's back.
    static void SetCurrent(GltfGpu* gpu);
};
