#pragma once
// Debug view of stencil content drawn into a colour texture: (rgb, 1).
//
//   GetDisplayStencil2D().BeginTextured(texture, {1, 1});
//   GetDisplayStencil2D().DrawQuad();
//   GetDisplayStencil2D().End();
#include "nimbar/render/builtin/shTextureView2D.h"

class shDisplayStencil2D : public shTextureView2D {
public:
    static constexpr const char* kFragmentName = "shDisplayStencil2D_frag_glsl";

    shDisplayStencil2D();
};
