#pragma once
// Draws filled rectangles: clamp((FillColor + vAddColor) x vMulColor, 0, vMaxColor).
//
//   shDrawRect2D& rect = GetDrawRect2D();
//   rect.BeginColor({1, 1, 1, 1});
//   rect.DrawRect(DrawRectFlags_AnchorLeft | DrawRectFlags_AnchorTop, 0.25f, 0.49f, 0.5f, 0.02f);
//   rect.End();
#include "nimbar/render/shader/StoredUniform.h"
#include "nimbar/render/builtin/shBuiltin2D.h"

class shDrawRect2D : public shBuiltin2D {
public:
    static constexpr const char* kFragmentName = "shDrawRect2D_frag_glsl";

    shDrawRect2D();

    void Begin() override; // shShader2D::Begin, then the fill colour
    // shShader2D::Begin with `color` stored as the fill colour and uploaded.
    void BeginColor(const glm::vec4& color);

    StoredUniform<glm::vec4> fillColor{"FillColor", {1.0f, 0.0f, 0.0f, 1.0f}};

protected:
    void OnCompiled() override;
};
