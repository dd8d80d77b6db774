// The scene's nodes, their meshes and lights, the bounds and the default lights.
#include "nimbar/scene3d/GltfNodeTree.h"

#include "nimbar/core/Log.h"
#include "nimbar/scene3d/GltfNodeTreeBuilder.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

namespace {

using Document = platform::GltfDocument;

// Point and spot lights of range 0 reach this far.
constexpr float kDefaultRange = 10.0f;
// Light intensities of files are in candela; the lights here take a hundredth.
constexpr float kIntensityScale = 0.01f;

struct DefaultLight {
    const char* name;
    glm::quat rotation; // turns the forward axis (0, 0, -1) towards the scene
    glm::vec3 position;
    float intensity;
};
// glm::quat takes w first.
const DefaultLight kDefaultLights[] = {
    {"KeyLight", glm::quat(-0.35355341f, -0.35355338f, -0.14644659f, 0.85355341f), {-10.0f, 10.0f, 10.0f}, 1.0f},
    {"FillLight", glm::quat(-0.85355341f, 0.14644665f, -0.35355332f, -0.35355344f), {10.0f, 10.0f, 10.0f}, 0.5f},
};

int ClampedCount(size_t count) { return static_cast<int>(std::min(count, static_cast<size_t>(INT_MAX))); }

// A box the file gives as min and max: three finite components each, min not above max.
bool IsSoundBox(const std::vector<float>& min, const std::vector<float>& max) {
    if (min.size() != 3 || max.size() != 3) return false;
    for (size_t i = 0; i < 3; ++i)
        if (!std::isfinite(min[i]) || !std::isfinite(max[i]) || min[i] > max[i]) return false;
    return true;
}

// Bounds of a POSITION accessor: its min and max when the file gives a sound
// box, else those of the finite coordinates on each axis (an axis without
// any spans nothing, at 0): a box left inverted would be culled forever.
GltfBounds PositionBounds(const Document::Accessor& positions) {
    GltfBounds bounds;
    glm::vec3 min(0.0f), max(0.0f);
    if (IsSoundBox(positions.min, positions.max)) {
        min = glm::vec3(positions.min[0], positions.min[1], positions.min[2]);
        max = glm::vec3(positions.max[0], positions.max[1], positions.max[2]);
    } else {
        for (int axis = 0; axis < 3; ++axis) {
            float low = FLT_MAX, high = -FLT_MAX;
            for (size_t v = 0; v < positions.count; ++v) {
                const float x = positions.Read(v, axis);
                if (!std::isfinite(x)) continue;
                low = std::min(low, x);
                high = std::max(high, x);
            }
            if (low <= high) {
                min[axis] = low;
                max[axis] = high;
            }
        }
    }
    bounds.Add(min);
    bounds.Add(max);
    bounds.UpdateSphere();
    return bounds;
}

} // namespace

void GltfNodeTree::Build(const platform::GltfDocument& document, const std::string& label,
                         const MaterialLookup& material) {
    Clear();
    Builder builder(*this, document, label, material);
    builder.BuildScene();
    for (const auto& mesh : meshes) bounds.Add(mesh->bounds);
    bounds.UpdateSphere();
    builder.BuildAnimations();
    builder.BuildSkins();
    for (const auto& node : nodes)
        if (node->skinIndex >= 0 && static_cast<size_t>(node->skinIndex) < skins.size())
            node->skin = &skins[static_cast<size_t>(node->skinIndex)];
    bool atEnd = true;
    PoseChannels(kLoadPoseTime, atEnd);
    GltfNode::UpdateWorld(roots); // posed or not, once
    if (lights.empty()) AddDefaultLights();
}

void GltfNodeTree::Clear() {
    meshes.clear();
    bounds = {};
    roots.clear();
    nodes.clear();
    skins.clear();
    animations.clear();
    lights.clear();
    nodeOfSource.clear();
}

GltfNode* GltfNodeTree::FindNodeByIndex(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= nodeOfSource.size()) return nullptr;
    return nodeOfSource[static_cast<size_t>(index)];
}

int GltfNodeTree::PrimitiveCount() const {
    size_t count = 0;
    for (const auto& mesh : meshes) count += mesh->primitives.size();
    return ClampedCount(count);
}

long long GltfNodeTree::VertexCount() const {
    long long count = 0;
    for (const auto& mesh : meshes)
        for (const auto& p : mesh->primitives) count += p->vertexCount;
    return count;
}

long long GltfNodeTree::IndexCount() const {
    long long count = 0;
    for (const auto& mesh : meshes)
        for (const auto& p : mesh->primitives) count += p->indexCount;
    return count;
}

void GltfNodeTree::AddDefaultLights() {
    for (const DefaultLight& d : kDefaultLights) {
        SceneLight& light = lights.emplace_back();
        light._mMatrix = glm::mat4_cast(d.rotation);
        light.UpdateFromMatrix();
        // After the decomposition: the position is not part of the matrix, so
        // these lights shine along their rotation alone.
        light._vPos = d.position;
        light.intensity = d.intensity;
        light.color = glm::vec3(1.0f);
        light.bEnabled = 1;
        light.SetName(d.name);
    }
}

void GltfNodeTree::Builder::BuildScene() {
    tree.nodeOfSource.assign(document.nodes.size(), nullptr);
    built.assign(document.nodes.size(), false);
    const int scene = document.defaultScene >= 0 ? document.defaultScene : (document.scenes.empty() ? -1 : 0);
    if (scene < 0) return;
    for (int root : document.scenes[static_cast<size_t>(scene)].nodes) BuildSubtree(root);
}

// Children before their parent's mesh and light, as the file lists them; a
// list of open nodes instead of recursion, so long chains cannot exhaust the
// stack.
void GltfNodeTree::Builder::BuildSubtree(int root) {
    struct Open {
        std::unique_ptr<GltfNode> node;
        size_t nextChild = 0;
    };
    if (built[static_cast<size_t>(root)]) {
        Log::Get().Print("[gltf] %s: node %d is listed again, built once\n", label.c_str(), root);
        return;
    }
    std::vector<Open> open;
    open.push_back({CreateNode(root, nullptr)});
    while (!open.empty()) {
        Open& top = open.back();
        const std::vector<int>& children = document.nodes[static_cast<size_t>(top.node->index)].children;
        if (top.nextChild == children.size()) {
            std::unique_ptr<GltfNode> done = std::move(top.node);
            open.pop_back();
            FinishNode(std::move(done));
            continue;
        }
        const int child = children[top.nextChild++];
        if (built[static_cast<size_t>(child)]) {
            Log::Get().Print("[gltf] %s: node %d is listed again, built once\n", label.c_str(), child);
            continue;
        }
        GltfNode* parent = top.node.get();
        open.push_back({CreateNode(child, parent)});
    }
}

std::unique_ptr<GltfNode> GltfNodeTree::Builder::CreateNode(int index, GltfNode* parent) {
    built[static_cast<size_t>(index)] = true;
    const Document::Node& source = document.nodes[static_cast<size_t>(index)];
    auto node = std::make_unique<GltfNode>();
    node->index = index;
    node->parent = parent;
    node->skinIndex = source.skin;
    if (source.hasMatrix) {
        node->localMatrix = source.matrix;
        node->hasFileMatrix = true;
    } else {
        if (source.hasTranslation) node->translation = source.translation;
        if (source.hasRotation)
            node->rotation = glm::quat(source.rotation.w, source.rotation.x, source.rotation.y, source.rotation.z);
        if (source.hasScale) node->scale = source.scale;
        node->UpdateLocalMatrix();
    }
    // Parents are made before their children: each carries its world matrix down.
    node->worldMatrix = parent ? parent->worldMatrix * node->localMatrix : node->localMatrix;
    tree.nodeOfSource[static_cast<size_t>(index)] = node.get();
    return node;
}

void GltfNodeTree::Builder::FinishNode(std::unique_ptr<GltfNode> node) {
    const Document::Node& source = document.nodes[static_cast<size_t>(node->index)];
    // A node may hold a mesh and a light together: both are built.
    if (source.mesh >= 0) BuildMesh(*node, source);
    if (source.light >= 0) BuildLight(*node, source);
    if (node->parent)
        node->parent->children.push_back(node.get());
    else
        tree.roots.push_back(node.get());
    tree.nodes.push_back(std::move(node));
}

void GltfNodeTree::Builder::BuildMesh(GltfNode& node, const Document::Node& source) {
    auto mesh = std::make_unique<GltfMesh>();
    if (!source.name.empty()) mesh->name = source.name;
    mesh->modelMatrix = node.worldMatrix;
    for (const Document::Primitive& p : document.meshes[static_cast<size_t>(source.mesh)].primitives) {
        mesh->primitives.push_back(BuildPrimitive(p));
        mesh->bounds.Add(mesh->primitives.back()->bounds);
    }
    mesh->bounds.UpdateSphere();
    node.mesh = mesh.get();
    tree.meshes.push_back(std::move(mesh));
}

std::unique_ptr<GltfPrimitive> GltfNodeTree::Builder::BuildPrimitive(const Document::Primitive& source) {
    auto p = std::make_unique<GltfPrimitive>();
    p->accessors = source;
    p->material = material ? material(source.material) : nullptr;
    p->mode = static_cast<GLenum>(source.mode);
    const Document::Accessor& positions = document.accessors[static_cast<size_t>(source.position)];
    p->vertexCount = ClampedCount(positions.count);
    p->positionComponentType = positions.componentType;
    p->positionStride = static_cast<int>(positions.stride);
    p->sourcePositions = positions.data;
    p->bounds = PositionBounds(positions);
    const auto data = [&](int accessor) {
        return accessor >= 0 ? document.accessors[static_cast<size_t>(accessor)].data : nullptr;
    };
    p->sourceNormals = data(source.normal);
    p->sourceJoints = data(source.joints);
    p->sourceWeights = data(source.weights);
    p->sourceIndices = data(source.indices);
    if (source.indices >= 0) {
        const Document::Accessor& indices = document.accessors[static_cast<size_t>(source.indices)];
        p->indexCount = ClampedCount(indices.count);
        p->indexType = static_cast<GLenum>(indices.componentType);
    }
    return p;
}

void GltfNodeTree::Builder::BuildLight(GltfNode& node, const Document::Node& source) {
    const Document::Light& from = document.lights[static_cast<size_t>(source.light)];
    SceneLight& light = tree.lights.emplace_back();
    light._mMatrix = node.worldMatrix;
    light.UpdateFromMatrix();
    light.color = from.color;
    light.intensity = from.intensity * kIntensityScale;
    light.range = from.range == 0.0f && from.type != platform::GltfLightType_Directional ? kDefaultRange : from.range;
    light.innerConeCos = std::cos(from.innerConeAngle);
    light.outerConeCos = std::cos(from.outerConeAngle);
    light.type = from.type;
    light.bEnabled = 1;
    // A light is known by its named parent (exporters put lights below the
    // object they belong to), else by its own node's name, else its address.
    const std::string& parentName = node.parent ? document.nodes[static_cast<size_t>(node.parent->index)].name : "";
    const std::string& name = parentName.empty() ? source.name : parentName;
    if (!name.empty()) light.SetName(name.c_str());
}
