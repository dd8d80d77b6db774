#pragma once
// The node tree of a glTF model and what hangs on it: meshes (one per node
// that holds one), lights, skins and animations, built from a read document
// without GL.
//
//   GltfNodeTree tree;
//   tree.Build(document, "mesh/Tunnel.glb", [&](int material) { return GetMaterial(material); });
//   tree.meshes[0]->modelMatrix;            // posed at one second of the first animation
//   tree.UpdateAnimation(2.5f);             // poses again; true once the animation's end is reached
//
// The scene is the document's default one, else its first; without a scene
// the tree is empty. Each source node is built once per build, however often
// the file lists it as a child (a repeat is skipped with a log line, so a
// node that names its ancestor cannot recurse). A file without lights gets
// "KeyLight" and "FillLight". Log lines start "[gltf] <label>: ".
#include "nimbar/scene3d/GltfAnimation.h"
#include "nimbar/scene3d/GltfBounds.h"
#include "nimbar/scene3d/GltfMesh.h"
#include "nimbar/scene3d/GltfNode.h"
#include "nimbar/scene3d/SceneLight.h"
#include "platform/GltfDocument.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct GltfMaterial;

class GltfNodeTree {
public:
    // The material record of a source material index (-1: none); may answer null.
    using MaterialLookup = std::function<GltfMaterial*(int sourceMaterial)>;
    static constexpr float kLoadPoseTime = 1.0f; // seconds of the first animation a build poses

    // Clears, then builds everything from `document` and poses it.
    void Build(const platform::GltfDocument& document, const std::string& label, const MaterialLookup& material);
    void Clear();

    // The node built from source node `index`; null for nodes outside the loaded scene.
    GltfNode* FindNodeByIndex(int index) const;
    // Poses the first animation at `time` (clamped to its keys): translation,
    // rotation and scale of each channel's node, whose local matrix is then
    // rebuilt (a file matrix stays), then every world matrix. True when the
    // clamped time is the animation's end, or there is no animation.
    bool UpdateAnimation(float time);

    int PrimitiveCount() const;
    long long VertexCount() const;
    long long IndexCount() const;

    std::vector<std::unique_ptr<GltfMesh>> meshes; // in creation order
    GltfBounds bounds;                             // of every mesh
    std::vector<GltfNode*> roots;                  // in the scene's order
    std::vector<std::unique_ptr<GltfNode>> nodes;  // each node after its children
    std::vector<GltfSkin> skins;                   // in file order
    std::vector<GltfAnimation> animations;         // in file order
    std::vector<SceneLight> lights;                // the file's, or the two default ones

private:
    class Builder; // the building steps (GltfNodeTree.cpp, GltfAnimationBuild.cpp)
    friend class Builder;

    void AddDefaultLights();
    // The first animation's channels at `time` (clamped to its keys), world
    // matrices left as they were; true when a channel moved a node.
    // `atEnd`: the clamped time is the animation's end, or there is none.
    bool PoseChannels(float time, bool& atEnd);

    std::vector<GltfNode*> nodeOfSource; // by source index
};
