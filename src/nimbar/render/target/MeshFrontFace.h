#pragma once
// Which way round a mesh's front faces are on screen. Meshes wind their
// front faces counter-clockwise; a matrix that mirrors them (a negative
// determinant, such as the scale (-1, 1, 1) of the mirrored half of a
// symmetric model) turns them clockwise, and back-face culling would then
// drop the mesh's outside, gl_FrontFacing call it the inside. A drawing
// pass keeps one scope for its meshes:
//
//   MeshFrontFace frontFace;              // notes GL's front face
//   for (const auto& mesh : meshes) {
//       frontFace.Follow(model * mesh->modelMatrix);
//       ... draw the mesh ...
//   }                                     // the scope's end gives GL its front face back
#include <glad/gl.h>
#include <glm/mat4x4.hpp>

class MeshFrontFace {
public:
    MeshFrontFace();
    ~MeshFrontFace();
    MeshFrontFace(const MeshFrontFace&) = delete;
    MeshFrontFace& operator=(const MeshFrontFace&) = delete;

    // GL_CW for a mirroring `model`, else GL_CCW; GL is called only on a change.
    void Follow(const glm::mat4& model);

    // Whether `model` mirrors what it places (its upper 3 x 3 has a negative determinant).
    static bool Mirrors(const glm::mat4& model);

private:
    GLenum found; // the caller's front face
    GLenum current;
};
