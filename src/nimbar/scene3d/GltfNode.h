#pragma once
// One node of a glTF model's tree: its placement (a matrix from the file, or
// translation, rotation and scale), its parent and children, and the mesh and
// skin it holds.
//
//   node.translation = {0, 1, 0};
//   node.UpdateLocalMatrix();                 // T x R x S (a file matrix stays as it is)
//   glm::mat4 world = node.GetWorldMatrix();  // ancestors' stored local matrices x this one's
//   root.UpdateWorld();                       // mesh and joint matrices of the whole subtree
//   GltfNode::UpdateWorld(roots);             // of several trees in one pass (joints may be anywhere)
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <span>
#include <vector>

struct GltfMesh;
struct GltfSkin;

struct GltfNode {
    // local = translate(translation) x rotation x scale(scale), unless the file gave a matrix.
    void UpdateLocalMatrix();
    // This node's local matrix rebuilt, multiplied under the stored local
    // matrices of its ancestors (root first).
    glm::mat4 GetWorldMatrix();
    // Every local matrix of this node's subtree rebuilt (a file matrix
    // stays), every world matrix carried down from its parent's, then each
    // mesh's model matrix and, with a skin, its joint matrices
    // (W^-1 x J x inverse bind). One pass: the cost grows with the nodes,
    // not with nodes x depth.
    void UpdateWorld();
    // The same for the subtrees of `tops` together, so that a skin whose
    // joints hang in another of them reads their fresh world matrices.
    static void UpdateWorld(std::span<GltfNode* const> tops);

    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f}; // identity (glm stores w first in the constructor)
    glm::vec3 translation{0.0f};
    glm::vec3 scale{1.0f};
    glm::mat4 localMatrix{1.0f};
    glm::mat4 worldMatrix{1.0f}; // as the tree's build or the last UpdateWorld left it
    bool hasFileMatrix = false; // the file gave localMatrix: never rebuilt from the fields
    GltfNode* parent = nullptr;
    int index = -1; // of the source node in the file
    std::vector<GltfNode*> children; // owned by the model's node list
    GltfMesh* mesh = nullptr;
    GltfSkin* skin = nullptr;
    int skinIndex = -1;

private:
    // J x inverse bind of each of the skin's joints (at most
    // GltfMesh::kMaxJoints); a joint the running UpdateWorld has not reached
    // gets its world matrix first and is noted in `reached`.
    static std::vector<glm::mat4> JointPoses(const GltfSkin& skin, std::vector<GltfNode*>& reached);
    // The mesh's joint matrices: W^-1 x each pose.
    void SetJointMatrices(const std::vector<glm::mat4>& jointPoses);

    bool worldFresh = false; // worldMatrix was set by the UpdateWorld running now
};
