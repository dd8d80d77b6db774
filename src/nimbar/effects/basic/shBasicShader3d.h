#pragma once
// A single-pass wireframe program: every triangle edge is drawn as a soft
// line in the line colour over the fill colour, from each pixel's distance to
// the triangle's edges, worked out in a geometry stage. Positions arrive at
// attribute 0 ("position", three floats each) and are placed by the current
// render buffer's camera.
//
//   program.Begin();     // built on first use; depth test on; MVP and the three values sent
//   glDrawArrays(GL_TRIANGLES, ...);
//   program.End();       // depth test off, no program
//
// The three values are sent at every Begin, so a changed one shows on the
// next frame without a rebuild.
#include "nimbar/render/shader/StoredUniform.h"
#include "nimbar/render/shader/shShader3D.h"

#include <glm/vec3.hpp>

class shBasicShader3d : public shShader3D {
public:
    static constexpr const char* kGeometryName = "shBasicShader3d_geom_glsl";
    static constexpr const char* kVertexName = "shBasicShader3d_vert_glsl";
    static constexpr const char* kFragmentName = "shBasicShader3d_frag_glsl";

    // The embedded stages where a stage has none, then shShader3D::Init.
    void Init() override;
    void Begin() override; // shShader3D::Begin, then the three values

    // Line width factor: an edge's line fades to a quarter at 1 / factor device units from it.
    StoredUniform<float> lineBold{"LINE_BOLD", 5.0f};
    StoredUniform<glm::vec3> lineColor{"LINE_COLOR", {1.0f, 1.0f, 1.0f}};
    StoredUniform<glm::vec3> fillColor{"FILL_COLOR", {0.0f, 0.0f, 0.0f}};

protected:
    void OnCompiled() override;
};
