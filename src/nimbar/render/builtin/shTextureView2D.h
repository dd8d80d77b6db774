#pragma once
// A built-in 2D program that shows a texture: the debug views of alpha,
// depth, velocity and stencil content, and the stencil range pass.
//
//   view.BeginTextured(texture, {1, 1});   // its own Begin does nothing
//   view.DrawQuad();
//   view.End();                            // unbinds the texture, then shShader2D::End
#include "nimbar/render/builtin/shBuiltin2D.h"

class shTextureView2D : public shBuiltin2D {
public:
    using shBuiltin2D::shBuiltin2D;

    void Begin() override {}
    void End() override;
};
