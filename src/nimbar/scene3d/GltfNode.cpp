#include "nimbar/scene3d/GltfNode.h"

#include "nimbar/scene3d/GltfAnimation.h"
#include "nimbar/scene3d/GltfMesh.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

void GltfNode::UpdateLocalMatrix() {
    if (hasFileMatrix) return;
    localMatrix = glm::translate(glm::mat4(1.0f), translation) * glm::mat4_cast(rotation) * glm::scale(glm::mat4(1.0f), scale);
}

glm::mat4 GltfNode::GetWorldMatrix() {
    UpdateLocalMatrix();
    glm::mat4 world = localMatrix;
    for (const GltfNode* ancestor = parent; ancestor; ancestor = ancestor->parent) world = ancestor->localMatrix * world;
    return world;
}

namespace {

void UpdateMeshMatrices(GltfNode& node) {
    GltfMesh* mesh = node.mesh;
    if (!mesh) return;
    mesh->modelMatrix = node.GetWorldMatrix();
    if (!node.skin) return;
    const glm::mat4 inverseWorld = glm::inverse(mesh->modelMatrix);
    const GltfSkin& skin = *node.skin;
    const size_t count = std::min(skin.joints.size(), static_cast<size_t>(GltfMesh::kMaxJoints));
    for (size_t j = 0; j < count; ++j)
        mesh->jointMatrices[j] = inverseWorld * skin.joints[j]->GetWorldMatrix() * skin.inverseBindMatrices[j];
    mesh->jointCount = static_cast<int>(count);
}

} // namespace

void GltfNode::UpdateWorld() {
    // Depth first, each node before its children; a list instead of
    // recursion, so deep trees cannot exhaust the stack.
    std::vector<GltfNode*> pending{this};
    while (!pending.empty()) {
        GltfNode* node = pending.back();
        pending.pop_back();
        UpdateMeshMatrices(*node);
        pending.insert(pending.end(), node->children.rbegin(), node->children.rend());
    }
}
