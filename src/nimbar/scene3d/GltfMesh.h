#pragma once
// The drawable parts of a glTF model: a mesh per node that holds one, made of
// primitives, each with its vertex array and buffers.
//
//   for (const auto& mesh : model.tree.meshes)
//       for (const auto& p : mesh->primitives) {
//           glBindVertexArray(p->vertexArray);
//           p->Draw();                       // indexed or not, in the file's mode
//       }
//
// The node tree (GltfNodeTree) builds the records without GL; the model's
// upload (GltfPrimitiveUpload) fills their GL objects.
#include "nimbar/scene3d/GltfBounds.h"
#include "platform/GltfDocument.h"

#include <glad/gl.h>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include <memory>
#include <string>
#include <vector>

struct GltfMaterial;

struct GltfPrimitive {
    // Draws the primitive's elements (its indices, or its vertices in order)
    // with the vertex array bound by the caller.
    void Draw() const;

    // Where the data starts in the loaded file; null after ReleaseSourceData.
    const uint8_t* sourcePositions = nullptr;
    const uint8_t* sourceNormals = nullptr;
    const uint8_t* sourceJoints = nullptr;
    const uint8_t* sourceWeights = nullptr;
    const uint8_t* sourceIndices = nullptr;
    platform::GltfDocument::Primitive accessors; // the file's accessors of each attribute
    GltfMaterial* material = nullptr;             // owned by the model
    GltfBounds bounds;
    GLuint vertexArray = 0;
    GLuint indexBuffer = 0;
    GLuint positionBuffer = 0, normalBuffer = 0, jointsBuffer = 0, colorBuffer = 0, weightsBuffer = 0,
           texcoordBuffer = 0, tangentBuffer = 0;
    bool hasNormals = false, hasJoints = false, hasColors = false, hasWeights = false, hasTexCoords = false,
         hasTangents = false;
    bool useVertexColors = false; // the owner's switch, for programs that read it
    GLenum mode = GL_TRIANGLES;
    GLenum indexType = 0;         // 0: drawn without indices
    int positionStride = 0;
    int positionComponentType = 0;
    int indexCount = 0;
    int vertexCount = 0;
    glm::vec2 uvOffset{0.0f};     // the owner's texture-coordinate offset
};

struct GltfMesh {
    static constexpr int kMaxJoints = 128;

    std::string name = "noname"; // the holding node's name
    std::vector<std::unique_ptr<GltfPrimitive>> primitives;
    GltfBounds bounds;           // union of the primitives'
    bool visible = true;
    bool castShadow = true;
    glm::mat4 modelMatrix{1.0f}; // world matrix of the holding node
    // W^-1 x J x inverse bind of each joint of the node's skin, at most
    // kMaxJoints; empty without a skin. Sized to the skin, not to
    // kMaxJoints: a mesh is then kilobytes smaller, and a tree of thousands
    // of meshes stays in the cache while it is posed.
    std::vector<glm::mat4> jointMatrices;
    int jointCount = 0; // jointMatrices.size()
};
