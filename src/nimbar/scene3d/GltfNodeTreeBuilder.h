#pragma once
// The steps of GltfNodeTree::Build, shared by the two files that write them:
// nodes, meshes and lights (GltfNodeTree.cpp), animations and skins
// (GltfAnimationBuild.cpp).
#include "nimbar/scene3d/GltfNodeTree.h"

class GltfNodeTree::Builder {
public:
    Builder(GltfNodeTree& tree_, const platform::GltfDocument& document_, const std::string& label_,
            const MaterialLookup& material_)
        : tree(tree_), document(document_), label(label_), material(material_) {}

    void BuildScene();
    void BuildAnimations();
    void BuildSkins();

private:
    // Nodes.
    void BuildSubtree(int root);
    std::unique_ptr<GltfNode> CreateNode(int index, GltfNode* parent);
    void FinishNode(std::unique_ptr<GltfNode> node);
    void BuildMesh(GltfNode& node, const platform::GltfDocument::Node& source);
    std::unique_ptr<GltfPrimitive> BuildPrimitive(const platform::GltfDocument::Primitive& source);
    void BuildLight(GltfNode& node, const platform::GltfDocument::Node& source);
    // Animations and skins.
    GltfAnimSampler BuildSampler(const platform::GltfDocument::AnimationSampler& source, GltfAnimation& animation);
    GltfSkin BuildSkin(const platform::GltfDocument::Skin& source, size_t index);

    GltfNodeTree& tree;
    const platform::GltfDocument& document;
    const std::string& label;
    const MaterialLookup& material;
    std::vector<bool> built; // per source node
};
