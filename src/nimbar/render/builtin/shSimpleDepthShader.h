#pragma once
// Renders shadow casters into the six faces of a depth cube map in one pass:
// the geometry stage emits every triangle once per face (gl_Layer) through
// that face's matrix, and the fragment stage stores the distance to the
// light divided by far_plane. Texels whose albedo alpha is 0.1 or less cast
// no shadow.
//
//   shSimpleDepthShader& depth = GetSimpleDepthShader();
//   depth.Begin();                       // as any shShader3D
//   depth.lightPos.value = light;  depth.lightPos.Upload();  // far_plane likewise
//   glUniformMatrix4fv(glGetUniformLocation(depth.GetProgram(), "shadowMatrices[0]"), ...);  // each face
//   depth.SetModelMatrix(meshToWorld);   ... draw (positions at vPos, coordinates at vTexCoords) ...
//   depth.End();
#include "nimbar/render/shader/StoredUniform.h"
#include "nimbar/render/shader/shShader3D.h"

class shSimpleDepthShader : public shShader3D {
public:
    static constexpr const char* kVertexName = "shSimpleDepthShader_vert_glsl";
    static constexpr const char* kGeometryName = "shSimpleDepthShader_geom_glsl";
    static constexpr const char* kFragmentName = "shSimpleDepthShader_frag_glsl";

    void Init() override; // the three embedded stages where a stage has none, then Compile
    // Stores the model matrix and uploads it when the program has it.
    void SetModelMatrix(const glm::mat4& model) override;

    GLint positionAttribute = -1; // of vPos
    GLint texCoordAttribute = -1; // of vTexCoords
    StoredUniform<glm::mat4> model{"model", glm::mat4(1.0f)};
    StoredUniform<glm::vec3> lightPos{"lightPos", {0.0f, 0.0f, 0.0f}};
    StoredUniform<float> farPlane{"far_plane", 0.0f};
    StoredUniform<int> albedoUnit{"albedo_tex", 0};

protected:
    void OnCompiled() override;
};
