#pragma once
// A glTF 2.0 or GLB file of the data archive, loaded for drawing: meshes of
// primitives with GPU buffers, materials with their textures, the node tree,
// lights, skins and animations (GltfNodeTree).
//
//   GltfModel model;                          // owned by the effect that draws it
//   model.locations.position = 0;             // the drawing program's attribute locations
//   model.locations.normal = 1;
//   model.locations.texcoord = 2;
//   if (!model.Load("mesh/Tunnel.glb")) ...   // false: missing, empty path, or not glTF
//   for (const auto& mesh : model.tree.meshes) ...   // draw
//   model.ReleaseSourceData();                // once nothing reads the file's data any more
//   model.Unload();                           // or destroy the model
//
// Load reads and checks the file (GltfFile.h), posts a decoding job per new
// image (GltfTextureJobs) and builds the rest while they run, then uploads
// each image as it arrives, returning once all are on the GPU. Loading the
// path already loaded (in any letter case) does nothing; a failed load
// leaves the model empty with no path, so the same path is tried again.
//
// Textures live in a table keyed by image name: the model's own, or one
// several models share (an image of a name is then decoded once). A model
// holds the entries it uses, and Unload lets go of them: an entry goes with
// its last model. Until its upload, a texture draws the placeholder
// "./img/BlackFade.png". The log line "[gltf] <path>: meshes M primitives P
// materials T nodes N vertices V indices I lights L" ends a load.
// Main thread only; GL objects are made and freed while the context exists
// (GltfGpu: unit tests load models without GL).
//
// Drawing (GltfDraw.cpp) with the physically based program:
//   model.SetEnvironmentMap("img/sky/Dusk-envmap.hdr", shader);  // image-based light, when the path changes
//   model.Draw(sequence, glm::mat4(1.0f), shader);               // each frame, into the current render buffer
// Draw moves the lights into world space for the draw (and back after it),
// renders a cube shadow map per shadow-casting light when the shader's
// shadows are on, fills the shader's light block and material table, and
// draws the primitives whose boxes meet the camera's frustum: the opaque
// ones, then the blended ones, back faces culled unless their material is
// double-sided. Face culling is off after the draw. A model of more than 32 materials draws
// through a window of 32 of them, moved where a primitive needs it.
#include "nimbar/render/texture/Texture.h"
#include "nimbar/scene3d/Frustum.h"
#include "nimbar/scene3d/GltfGpu.h"
#include "nimbar/scene3d/GltfMaterial.h"
#include "nimbar/scene3d/GltfNodeTree.h"
#include "nimbar/scene3d/GltfPrimitiveUpload.h"
#include "nimbar/scene3d/GltfTextureJobs.h"
#include "nimbar/scene3d/GltfTextureTable.h"
#include "nimbar/scene3d/shPBRShader.h"
#include "platform/GltfDocument.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class GltfModel {
public:
    static constexpr const char* kPlaceholderFile = "./img/BlackFade.png";
    static constexpr size_t kMaxPath = 511;

    GltfModel();
    ~GltfModel();
    GltfModel(const GltfModel&) = delete;
    GltfModel& operator=(const GltfModel&) = delete;

    // Loads `path` (an archive path), with its textures in `table` (null: the
    // model's own). True when loaded now or already loaded under this path.
    bool Load(const char* path, GltfTextureTable* table = nullptr);
    // Frees everything built from the file and lets go of its textures.
    void Unload();
    // Drops the file's data (and the primitives' pointers into it); the GPU keeps its copies.
    void ReleaseSourceData();
    // The record of the file's material `source` (-1: the default material), made on first use.
    GltfMaterial* GetMaterial(int source);
    // The texture-table entry of the file's texture `index`; null without one.
    Texture* FindTexture(int index) const;
    // Where decoding jobs go (tests, benchmarks); the engine's job pool until set.
    void SetJobPoster(GltfTextureJobs::Poster poster);
    bool IsLoaded() const { return !path.empty(); }

    static uint32_t NameCrc32(const char* bytes, int length) { return GltfTextureJobs::NameCrc32(bytes, length); }

    // What the last Draw did (tests, benchmarks).
    struct DrawCounts {
        int primitivesDrawn = 0;
        int shadowCubes = 0;     // cubes rendered
        int materialWindows = 0; // material table uploads
    };

    // Builds the shader's environment, irradiance, prefiltered and BRDF maps
    // from an HDR environment file; nothing when `hdrPath` is the path of the
    // last call (an empty path on a new model).
    void SetEnvironmentMap(const std::string& hdrPath, shPBRShader& shader);
    // Draws the model placed by `placement` with `shader`; `sequence` (may
    // be null) resolves albedo textures that name another effect's output.
    void Draw(const TextureTimeline* sequence, const glm::mat4& placement, shPBRShader& shader);
    // The shadow cubes of the lights (already in world space); called by Draw.
    void DrawShadows(const Frustum& frustum, const glm::mat4& placement, shPBRShader& shader);
    // The casters into the bound cube of a light at `lightPosition`; a range
    // of -1 draws every caster, another only those wholly within it.
    void DrawShadowCasters(const glm::mat4& placement, float range, const glm::vec3& lightPosition);

    std::string path;                          // of the loaded file; empty when none
    std::unique_ptr<platform::GltfDocument> document; // until ReleaseSourceData
    GltfNodeTree tree;
    std::vector<std::unique_ptr<GltfMaterial>> materials; // one per material a primitive uses
    GltfTextureTable* textureTable = nullptr;  // the table in use
    GltfAttributeLocations locations;          // set by the owner before loading
    Texture placeholder;
    std::string environmentPath; // of the last SetEnvironmentMap
    DrawCounts lastDraw;

private:
    void UploadPrimitives();
    void FillMaterial(GltfMaterial& material, const platform::GltfDocument::Material& source);
    void SetRoleTexture(GltfMaterial& material, GltfTextureRole role, int sourceTexture, const char* word);
    void ReleaseTextures();
    void LogSummary() const;
    // Drawing steps (GltfDraw.cpp).
    void MoveLightsToWorld(const glm::mat4& placement);
    void RestoreLights();
    void FillLightBlock(shPBRShader& shader) const;
    void ResolveReferencedAlbedos(const TextureTimeline* sequence);
    void FillMaterialWindow(shPBRShader& shader, int first);
    void BindImageBasedLight(shPBRShader& shader) const;
    void DrawPass(const Frustum& frustum, const glm::mat4& placement, shPBRShader& shader, bool blended);
    void DrawPrimitive(const GltfPrimitive& primitive, shPBRShader& shader);
    void DrawShadowCube(int light, const glm::mat4& placement, shPBRShader& shader);

    int materialWindow = 0; // the first material in the shader's table during a draw

    std::mutex modelLock; // held by Load for the whole load
    GltfTextureTable ownTable;
    std::vector<Texture*> heldTextures; // table entries this model uses
    GltfGpu* gpu = nullptr;             // what the loaded model's GPU objects were made with
    GltfTextureJobs jobs;
};
