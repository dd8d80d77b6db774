#pragma once
// glTF documents made in code for the node tree tests: nodes, scenes,
// animations and skins over float data the builder keeps alive.
//
//   TestDocument d;
//   const int child = d.AddNode(WithMesh(d.Triangle()));   // a node holding a one-triangle mesh
//   const int mover = d.AddNode(Named("Mover"), {child});  // an empty node above it
//   d.Animate(mover, platform::GltfPath_Translation, {0, 1}, {0, 0, 0, 2, 0, 0}, 3);
//   d.Scene({mover});
//   GltfNodeTree tree;  tree.Build(d.document, "test", nullptr);
#include "platform/GltfDocument.h"

#include <deque>
#include <string>
#include <vector>

namespace gltf_test {

using Document = platform::GltfDocument;

class TestDocument {
public:
    // A float accessor of `components` per element over `values`.
    int Floats(std::vector<float> values, int components) {
        data.push_back(std::move(values));
        Document::Accessor a;
        a.data = reinterpret_cast<const uint8_t*>(data.back().data());
        a.componentType = platform::GltfComponent_Float;
        a.componentCount = components;
        a.count = data.back().size() / static_cast<size_t>(components);
        a.stride = static_cast<size_t>(components) * sizeof(float);
        document.accessors.push_back(a);
        return static_cast<int>(document.accessors.size()) - 1;
    }

    // A mesh of one triangle; its index.
    int Triangle() {
        Document::Mesh mesh;
        Document::Primitive p;
        p.position = Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, 3);
        mesh.primitives.push_back(p);
        document.meshes.push_back(mesh);
        return static_cast<int>(document.meshes.size()) - 1;
    }

    int AddNode(Document::Node node, std::vector<int> children = {}) {
        node.children = std::move(children);
        document.nodes.push_back(std::move(node));
        return static_cast<int>(document.nodes.size()) - 1;
    }

    void Scene(std::vector<int> roots) {
        document.scenes.push_back({"", std::move(roots)});
        document.defaultScene = 0;
    }

    // An animation of one channel: `values` has `components` floats per output element.
    void Animate(int node, int path, std::vector<float> keys, std::vector<float> values, int components,
                 int interpolation = platform::GltfInterpolation_Linear, const std::string& name = "") {
        Document::Animation animation;
        animation.name = name;
        animation.samplers.push_back({Floats(std::move(keys), 1), Floats(std::move(values), components), interpolation});
        animation.channels.push_back({0, node, path});
        document.animations.push_back(animation);
    }

    Document document;

private:
    std::deque<std::vector<float>> data; // never moves what the accessors point at
};

inline Document::Node Named(const std::string& name) {
    Document::Node node;
    node.name = name;
    return node;
}

inline Document::Node WithMesh(int mesh, const std::string& name = "") {
    Document::Node node = Named(name);
    node.mesh = mesh;
    return node;
}

inline Document::Node Translated(float x, float y, float z) {
    Document::Node node;
    node.hasTranslation = true;
    node.translation = {x, y, z};
    return node;
}

} // namespace gltf_test
