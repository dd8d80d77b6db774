#pragma once
// Geometry drawn with the current render buffer's camera, depth testing on.
//
//   program.Begin();                  // depth test on, MVP from the current render buffer
//   ... draw ...
//   program.UpdateDrawUniforms();     // after changing the buffer's model matrix between draws
//   program.End();                    // depth test off
#include "nimbar/render/shader/shShader.h"

#include <glm/mat4x4.hpp>

class shShader3D : public shShader {
public:
    static constexpr const char* kVertexName = "shShader3D_vert_glsl";

    void Init() override;
    void Begin() override;
    void End() override;
    int GetKind() const override { return ShaderKind_3D; }
    // MVP from the current render buffer again, then every other non-constant mat4 uniform.
    virtual void UpdateDrawUniforms();
    // Subclasses with a model matrix of their own upload it here.
    virtual void SetModelMatrix(const glm::mat4&) {}

    int mvpLocation = -1;
    glm::mat4 mvp{1.0f};

protected:
    void OnCompiled() override; // the MVP location
    void UploadMvpFromRenderBuffer();
};
