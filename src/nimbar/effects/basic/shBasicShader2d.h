#pragma once
// A full-screen spiral pattern: c = sin(10 r + 6 atan(x / y) - iTime) x 1.5 r
// at each pixel (r its distance from the viewport's centre in units of the
// height, x and y its offsets), output mix(BACK_COLOR, FRONT_COLOR, c) with c
// not clamped.
//
//   program.Begin();       // built on first use; depth test, blending and culling saved and off
//   ... blending set up ...
//   program.DrawQuad();
//   program.End();         // what Begin found on switched on again
#include "nimbar/render/shader/StoredUniform.h"
#include "nimbar/render/shader/shShader2D.h"

#include <glm/vec4.hpp>

class shBasicShader2d : public shShader2D {
public:
    static constexpr const char* kVertexName = "shBasicShader2d_vert_glsl";
    static constexpr const char* kFragmentName = "shBasicShader2d_frag_glsl";

    // The embedded stages where a stage has none, then shShader2D::Init.
    void Init() override;
    void Begin() override; // shShader2D::Begin, then both colours

    StoredUniform<glm::vec4> backColor{"BACK_COLOR", {0.0f, 0.0f, 0.0f, 0.0f}};
    StoredUniform<glm::vec4> frontColor{"FRONT_COLOR", {1.0f, 1.0f, 1.0f, 1.0f}};

protected:
    void OnCompiled() override;
};
