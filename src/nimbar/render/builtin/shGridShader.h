#pragma once
// The editor's ground grid: the plane y = 0 drawn over the whole viewport
// with the current render buffer's camera, one-unit cells in grey and the x
// and z axes in colour, fading out 20 units from the camera. Alpha-blended
// (0.2 at most) with depth, so that the scene drawn later hides it.
//
//   grid.Init();    // once
//   grid.Begin();   // uploads the camera and draws
//   grid.End();     // depth test off; blending stays on
//
// The geometry (six clip-space vertices) is the program's own, not a
// VertexArray, whose VertexBuffer holds two-float attributes only while the
// plane's vertices have three; Release deletes it with the program.
#include "nimbar/render/shader/StoredUniform.h"
#include "nimbar/render/shader/shShader3D.h"

class shGridShader : public shShader3D {
public:
    static constexpr const char* kVertexName = "shGridShader_vert_glsl";
    static constexpr const char* kFragmentName = "shGridShader_frag_glsl";

    shGridShader() = default;
    ~shGridShader() override;

    void Init() override;    // stages, Compile, the geometry
    void Begin() override;   // depth test and blending on, camera uniforms, draws the plane
    void End() override;
    void Release() override; // the program and the geometry
    // Drops the geometry's GL names without deleting them (see ForgetGlObjects).
    void ForgetGeometry();

    GLint positionAttribute = -1; // of vPos
    StoredUniform<glm::mat4> inverseMvp{"MVPInv", glm::mat4(1.0f)};
    StoredUniform<glm::mat4> projection{"proj", glm::mat4(1.0f)};
    StoredUniform<glm::mat4> view{"view", glm::mat4(1.0f)};
    StoredUniform<glm::vec3> cameraPosition{"camPos", {0.0f, 0.0f, 0.0f}};

protected:
    void OnCompiled() override;

private:
    void CreateGeometry();
    void DeleteGeometry();

    GLuint vertexBuffer = 0;
    GLuint vertexArray = 0;
};
