#pragma once
// Back-face culling switched per primitive within one drawing pass. A
// single-sided surface is only ever seen from its front, so its back faces
// are culled; a double-sided one (a leaf, a cloth, a lone plane) is drawn
// from both sides. A pass keeps one scope for its primitives:
//
//   FaceCulling culling;                   // notes GL's culling as found
//   for (const auto& primitive : primitives) {
//       culling.CullBackFaces(!primitive->doubleSided);
//       ... draw the primitive ...
//   }                                      // the scope's end gives GL its culling back
//
// Which faces are the front ones is MeshFrontFace's.
#include <glad/gl.h>

class FaceCulling {
public:
    FaceCulling();
    ~FaceCulling();
    FaceCulling(const FaceCulling&) = delete;
    FaceCulling& operator=(const FaceCulling&) = delete;

    // Back faces culled, or no face culled; GL is called only on a change.
    void CullBackFaces(bool cull);

private:
    bool foundOn;     // the caller's GL_CULL_FACE
    GLenum foundSide; // the caller's culled side
    bool on;
    GLenum side;
};
