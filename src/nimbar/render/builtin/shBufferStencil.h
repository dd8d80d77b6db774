#pragma once
// The range pass of the stencil effect: draws the current render buffer's own
// colour back where it passes a per-channel colour range and a depth range,
// and discards everywhere else, so that a stencil write marks exactly the
// pixels in range.
//
//   shBufferStencil& pass = GetBufferStencil();
//   pass.colorMin.value = {0.5f, 0, 0, 0};  pass.colorMax.value = {1, 0, 0, 0};
//   SetStencilWrite(true, &buffer.framebuffer);  glEnable(GL_STENCIL_TEST);
//   pass.Begin();  pass.DrawQuad();  pass.End();
//   SetStencilWrite(false, nullptr);
//
// A channel whose minimum is above its maximum has its test off; the depth
// test is on only while DEPTHI <= DEPTHF. RECTUV is the part of the buffer
// (min u, min v, max u, max v) that the viewport samples.
#include "nimbar/render/shader/StoredUniform.h"
#include "nimbar/render/builtin/shBuiltin2D.h"

class shBufferStencil : public shBuiltin2D {
public:
    static constexpr const char* kVertexName = "shBufferStencil_vert_glsl";
    static constexpr const char* kFragmentName = "shBufferStencil_frag_glsl";

    shBufferStencil();

    // shShader2D::Begin, the range values, no depth test, the current render
    // buffer's colour (current set) on unit 0 and its depth on unit 1.
    void Begin() override;
    void End() override; // both units unbound, unit 0 active

    StoredUniform<glm::vec4> rectUv{"RECTUV", {0.0f, 0.0f, 1.0f, 1.0f}};
    StoredUniform<glm::vec4> colorMin{"COLORI", {1.0f, 1.0f, 1.0f, 1.0f}};
    StoredUniform<glm::vec4> colorMax{"COLORF", {1.0f, 1.0f, 1.0f, 1.0f}};
    StoredUniform<float> depthMin{"DEPTHI", 1.0f};
    StoredUniform<float> depthMax{"DEPTHF", 1.0f};
    StoredUniform<int> colorUnit{"TEXTURE_COLOR", 0};
    StoredUniform<int> depthUnit{"TEXTURE_DEPTH", 1};

protected:
    void OnCompiled() override;
};
