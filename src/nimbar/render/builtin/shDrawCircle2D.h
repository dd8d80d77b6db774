#pragma once
// Draws a ring centred in the viewport, circular on any viewport, its outer
// radius half the viewport height. StartEndRadius.x and .y give an arc in
// units of pi (atan2 of the point: -1 left via bottom .. 0 right .. 1 left via
// top) drawn in FillColor over a ring in BackColor; .z is the ring thickness.
// Colours with alpha 0 or less are not drawn.
//
//   shDrawCircle2D& ring = GetDrawCircle2D();
//   ring.startEndRadius.value = {-0.5f, 0.5f, 0.2f};  // the right-hand half
//   ring.Begin();  ring.DrawQuad();  ring.End();
#include "nimbar/render/shader/StoredUniform.h"
#include "nimbar/render/builtin/shBuiltin2D.h"

class shDrawCircle2D : public shBuiltin2D {
public:
    static constexpr const char* kFragmentName = "shDrawCircle2D_frag_glsl";

    shDrawCircle2D();

    void Begin() override; // shShader2D::Begin, then the three values below

    StoredUniform<glm::vec4> fillColor{"FillColor", {1.0f, 1.0f, 1.0f, 1.0f}};
    StoredUniform<glm::vec4> backColor{"BackColor", {0.1f, 0.1f, 0.1f, 1.0f}};
    StoredUniform<glm::vec3> startEndRadius{"StartEndRadius", {-1.0f, 1.0f, 0.1f}};

protected:
    void OnCompiled() override;
};
