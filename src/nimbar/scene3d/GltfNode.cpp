#include "nimbar/scene3d/GltfNode.h"

#include "nimbar/scene3d/GltfAnimation.h"
#include "nimbar/scene3d/GltfMesh.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <unordered_map>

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

void GltfNode::UpdateWorld() {
    GltfNode* const self = this;
    UpdateWorld(std::span<GltfNode* const>(&self, 1));
}

void GltfNode::UpdateWorld(std::span<GltfNode* const> tops) {
    // Down the subtrees, each node after its parent; a list instead of
    // recursion, so deep trees cannot exhaust the stack. Every node reached
    // is noted, so that its flag is cleared again at the end.
    std::vector<GltfNode*> reached;
    std::vector<GltfNode*> pending(tops.rbegin(), tops.rend());
    while (!pending.empty()) {
        GltfNode* node = pending.back();
        pending.pop_back();
        if (node->worldFresh) continue; // a top inside another top's subtree
        if (node->parent && node->parent->worldFresh) {
            node->UpdateLocalMatrix();
            node->worldMatrix = node->parent->worldMatrix * node->localMatrix;
        } else {
            node->worldMatrix = node->GetWorldMatrix(); // a top: its ancestors as they are stored
        }
        node->worldFresh = true;
        reached.push_back(node);
        pending.insert(pending.end(), node->children.rbegin(), node->children.rend());
    }
    // J x inverse bind of each joint, once per skin however many meshes it moves.
    std::unordered_map<const GltfSkin*, std::vector<glm::mat4>> jointPoses;
    const size_t walked = reached.size();
    for (size_t i = 0; i < walked; ++i) {
        GltfNode& node = *reached[i];
        if (!node.mesh) continue;
        node.mesh->modelMatrix = node.worldMatrix;
        if (!node.skin) continue;
        auto [poses, added] = jointPoses.try_emplace(node.skin);
        if (added) poses->second = JointPoses(*node.skin, reached);
        node.SetJointMatrices(poses->second);
    }
    for (GltfNode* node : reached) node->worldFresh = false;
}

std::vector<glm::mat4> GltfNode::JointPoses(const GltfSkin& skin, std::vector<GltfNode*>& reached) {
    const size_t count = std::min(skin.joints.size(), static_cast<size_t>(GltfMesh::kMaxJoints));
    std::vector<glm::mat4> poses(count);
    for (size_t j = 0; j < count; ++j) {
        GltfNode& joint = *skin.joints[j];
        if (!joint.worldFresh) {
            // A joint outside the subtrees being updated: its own chain, once.
            joint.worldMatrix = joint.GetWorldMatrix();
            joint.worldFresh = true;
            reached.push_back(&joint);
        }
        poses[j] = joint.worldMatrix * skin.inverseBindMatrices[j];
    }
    return poses;
}

void GltfNode::SetJointMatrices(const std::vector<glm::mat4>& jointPoses) {
    const glm::mat4 inverseWorld = glm::inverse(worldMatrix);
    mesh->jointMatrices.resize(jointPoses.size());
    for (size_t j = 0; j < jointPoses.size(); ++j) mesh->jointMatrices[j] = inverseWorld * jointPoses[j];
    mesh->jointCount = static_cast<int>(jointPoses.size());
}
