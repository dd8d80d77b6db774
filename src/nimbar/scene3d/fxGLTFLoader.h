#pragma once
// The glTF loader effect: one glTF model ("!GLTF", a ".glb") drawn with
// physically based shading, image-based light from an HDR sky ("HDR Map")
// and cube shadow maps. Its scalar attributes are the shader's switches.
// Once a model has loaded, its meshes, lights and materials become
// attribute groups of the effect's own, saved with it and open to drivers:
//
//   "Model.Meshes/<mesh>"       Bool visible; ".localValue", ".matrix", and per primitive i
//                               ".material<i>", ".useVertexColors<i>", ".castShadow<i>", ".UvDec<i>"
//   "Model.Lights/<light>"      Bool enabled; ".matrix", ".color", ".type", ".range",
//                               ".coneInOut", ".genShadows", ".width", ".height"
//   "Model.Materials/<mat>"     ".color", ".colorFactor", ".emissive", ".metallic", ".roughness",
//                               ".alphaCutoff", ".doubleSided", ".texAlbedo" .. ".texORM"
//
//   {"Class": "fxGLTFLoader", "PropertiesDynamic": {"!GLTF": "mesh/point_light_test.glb",
//    "HDR Map": "img/sky/Dusk-envmap.hdr", "Shadows": true, "Model.Lights/Lamp.matrix.Pos.x": 3}}
//
// "!GLTF" sorts first in saved files, so the model loads and its groups exist
// before their saved values arrive; each frame the values reach the model
// before it draws. A file's placement stays its matrix until a field of its
// ".matrix" changes, and keeps the shear that fields cannot hold after
// (GltfFilePlacement). An item whose name no longer matches its node gets a
// new node with the item's values; drivers follow their attributes by name
// through such rebuilds. Every loader effect loads into one process-wide
// texture table. Main thread only.
#include "nimbar/core/rvTransform3D.h"
#include "nimbar/effects/framework/FxClass.h"
#include "nimbar/scene3d/GltfModel.h"
#include "nimbar/scene3d/GltfNodeTransform.h"
#include "nimbar/scene3d/shPBRShader.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <string>

struct GltfMeshParams {
    bool localValue = false; // a rebuild keeps `transform` instead of taking the mesh's
    rvTransform3D transform;
    GltfFilePlacement file; // the file's matrix `transform` was read from, and its shear
    std::string materialName; // shown only
    bool useVertexColors = false;
    bool castShadow = true;
    bool visible = true;
    glm::vec2 uvOffset{0.0f};
};

struct GltfLightParams {
    rvTransform3D transform;
    GltfFilePlacement file; // as the mesh's
    glm::vec4 colorIntensity{1.0f}; // ".color": r, g, b and the intensity as its scale
    int32_t type = 0;
    float range = -1.0f;
    glm::vec2 cone{0.0f};
    bool enabled = false;
    bool genShadows = false;
    float width = 0.0f;
    float height = 0.0f;
};

struct GltfMaterialParams {
    Texture* textures[GltfTextureRole_Count] = {}; // the material's, not owned
    glm::vec4 color{1.0f};
    glm::vec4 colorFactor{1.0f};
    glm::vec4 emissive{0.0f}; // r, g, b and the strength
    float metallic = 0.0f;
    float roughness = 0.5f;
    float alphaCutoff = 0.5f;
    bool doubleSided = false;
    bool nodeValue = true;
};

class fxGLTFLoader : public FxClass<fxGLTFLoader, fxBase> {
public:
    static constexpr const char* kClassName = "fxGLTFLoader";
    static constexpr const char* kDefaultModel = "mesh/point_light_test.glb";
    static constexpr int kMaxMeshes = 1024;
    static constexpr int kMaxLights = 256;
    static constexpr int kMaxMaterials = 256;
    static constexpr int kDebugModes = 16;

    explicit fxGLTFLoader(FxClassInfo* info);
    ~fxGLTFLoader() override;

    static void DeclareRecord(FxClassInfo& info);
    static void DeclareOwnAttributes(FxClassInfo& info, const fxGLTFLoader& sample);
    static const char* const* GetDebugModeLabels();
    // The texture table every loader effect loads into.
    static GltfTextureTable& SharedTextureTable();

    void OnUpdate() override;
    void OnAttributeChanged(FxAttribute& attribute) override; // nothing while the timeline is only read
    void OnAttributeEdited(FxAttribute& attribute) override;
    // After each load, before the groups are rebuilt: drops the file's CPU
    // copies. An override fixing up the model must call this too.
    virtual void OnModelLoaded();

    // Loads "!GLTF" (nothing new for the loaded path), refills the light
    // block and rebuilds the three groups from the model.
    void ReloadModel();
    // Keep one group in step with the model: nodes that match their item
    // write their values into it; others (all, with `rebuild`) are made anew
    // from the item.
    void UpdateMeshAttributes(bool rebuild);
    void UpdateLightAttributes(bool rebuild);
    void UpdateMaterialAttributes(bool rebuild);

    std::string modelPath = kDefaultModel; // "!GLTF"
    std::string hdrPath;                   // "HDR Map"
    GltfModel model;
    shPBRShader shader;
    GltfMeshParams meshParams[kMaxMeshes];
    GltfLightParams lightParams[kMaxLights];
    GltfMaterialParams materialParams[kMaxMaterials];

private:
    void ApplyPathAttribute(const FxAttribute& attribute);
    void EnsureShader();
    std::unique_ptr<FxAttribute> CreateMeshNode(int i, const std::string& groupName);
    std::unique_ptr<FxAttribute> CreateLightNode(int i, const std::string& groupName);
    std::unique_ptr<FxAttribute> CreateMaterialNode(int i, const std::string& groupName);
    void WriteMesh(int i);
    void WriteLight(int i);
    void WriteMaterial(int i);
};
