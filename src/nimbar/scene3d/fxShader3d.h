#pragma once
// The 3D shader effect: an fxShader whose program draws the meshes of a
// binary glTF model (".glb", "!Gltf") with the effect's own stage files,
// instead of the physically based program. Everything of fxShader stays
// (stage files, 25 texture slots, blending, depth, clock, sub-viewport,
// uniform attributes); each mesh adds attributes of its own under "Meshes/":
//
//   "Meshes/<mesh>"          Bool: draw it
//   "Meshes/<mesh>.tr"       Transform3D: placed by "Transform" x this x the mesh's node matrix
//   "Meshes/<mesh>.tex0..7"  what units 0 to 7 sample for its primitives: "Unchanged" (the
//                            effect's slot), a texture of the primitive's material
//                            ("Primitive Albedo", ...), or the texture on another unit
//                            ("Mapped to Tex<n>")
//
//   {"Class": "fxShader3d", "Properties": {"Shaders/Vertex": "shader/a.vs", "Shaders/Fragment": "shader/a.fs"},
//    "PropertiesDynamic": {"!Gltf": "mesh/Tunnel.glb", "Meshes/Rings.tex0": -1}}
//
// The vertex stage reads positions, normals and texture coordinates at
// locations 0, 1 and 2, and MVP (the current render buffer's camera with the
// mesh's model matrix). "!Gltf" sorts first in saved files, so its hook loads
// the model and makes the mesh attributes before their values arrive. A
// reload keeps the attributes (and their values) of meshes whose names stay
// in place; drivers follow their attributes by name through it, and a driver
// whose attribute is gone is dropped with a log line. Main thread only.
#include "nimbar/core/rvTransform3D.h"
#include "nimbar/effects/framework/FxShaderOwner.h"
#include "nimbar/effects/shader/fxShader.h"
#include "nimbar/render/shader/shShader3D.h"
#include "nimbar/scene3d/GltfModel.h"

#include <cstdint>
#include <string>

class MeshFrontFace;

// Per-mesh settings, slot k for the model's mesh k.
struct MeshSlot {
    rvTransform3D transform;          // ".tr"
    int32_t textureMap[8] = {};       // ".tex0".."tex7": -7..-1 material textures, 0 unchanged, 1..25 unit - 1
    bool draw = true;                 // the mesh's own Bool
};

class fxShader3d : public FxClass<fxShader3d, fxShader> {
public:
    static constexpr const char* kClassName = "fxShader3d";
    static constexpr int kMaxMeshes = 256;
    static constexpr int kMappedUnits = 8;
    static constexpr int kFirstMapping = -7; // "Primitive AO+R+M"
    static constexpr int kLastMapping = 25;  // "Mapped to Tex24"
    static constexpr int kMappingCount = kLastMapping - kFirstMapping + 1;

    explicit fxShader3d(FxClassInfo* info);
    ~fxShader3d() override;

    static void DeclareRecord(FxClassInfo& info);
    static void DeclareOwnAttributes(FxClassInfo& info, const fxShader3d& sample);
    // The mapping items in order: the seven material textures, "Unchanged", "Mapped to Tex0".."Tex24".
    static const char* const* GetMappingLabels();

    void OnStartDemo() override; // fxShader's, then the model
    void OnKillDemo() override;  // the model unloaded; the mesh attributes stay
    void OnAttributeChanged(FxAttribute& attribute) override; // also "!Gltf": the model (re)loaded
    void OnAttributeEdited(FxAttribute& attribute) override;
    void DrawGeometry() override;
    shShader* GetShaderProgram() const override;

    // Loads "!Gltf" (nothing when it is loaded already) and brings the mesh
    // attributes in line; a file that does not load leaves no mesh.
    void LoadModel();
    // The children of "Meshes/": one per mesh (the first kMaxMeshes), kept
    // where the name matches, new (with default values) where it does not.
    void RebuildMeshAttributes();

    shShader3D program;
    std::string modelFile; // "!Gltf"
    GltfModel model;
    MeshSlot meshSlots[kMaxMeshes];
    rvTransform3D modelTransform; // "Transform"
    FxShaderOwner owner{*this};

private:
    std::unique_ptr<FxAttribute> CreateMeshAttribute(int slot, const std::string& meshName) const;
    void DrawMesh(const GltfMesh& mesh, MeshSlot& slot, MeshFrontFace& frontFace);
    void DrawPrimitive(const GltfPrimitive& primitive, const MeshSlot& slot);
};
