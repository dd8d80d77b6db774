#pragma once
// One node of a glTF model's tree: its placement (a matrix from the file, or
// translation, rotation and scale), its parent and children, and the mesh and
// skin it holds.
//
//   node.translation = {0, 1, 0};
//   node.UpdateLocalMatrix();                 // T x R x S (a file matrix stays as it is)
//   glm::mat4 world = node.GetWorldMatrix();  // ancestors' stored local matrices x this one's
//   root.UpdateWorld();                       // mesh and joint matrices of the whole subtree
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <vector>

struct GltfMesh;
struct GltfSkin;

struct GltfNode {
    // local = translate(translation) x rotation x scale(scale), unless the file gave a matrix.
    void UpdateLocalMatrix();
    // This node's local matrix rebuilt, multiplied under the stored local
    // matrices of its ancestors (root first).
    glm::mat4 GetWorldMatrix();
    // The mesh's model matrix and, with a skin, its joint matrices
    // (W^-1 x J x inverse bind), for this node and every node below it.
    void UpdateWorld();

    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f}; // identity (glm stores w first in the constructor)
    glm::vec3 translation{0.0f};
    glm::vec3 scale{1.0f};
    glm::mat4 localMatrix{1.0f};
    bool hasFileMatrix = false; // the file gave localMatrix: never rebuilt from the fields
    GltfNode* parent = nullptr;
    int index = -1; // of the source node in the file
    std::vector<GltfNode*> children; // owned by the model's node list
    GltfMesh* mesh = nullptr;
    GltfSkin* skin = nullptr;
    int skinIndex = -1;
};
