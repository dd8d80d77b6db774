#pragma once
// Debug view of a texture's alpha as grey: (a, a, a, 1).
//
//   GetDisplayAlpha2D().BeginTextured(texture, {1, 1});
//   GetDisplayAlpha2D().DrawQuad();
//   GetDisplayAlpha2D().End();
#include "nimbar/render/builtin/shTextureView2D.h"

class shDisplayAlpha2D : public shTextureView2D {
public:
    static constexpr const char* kFragmentName = "shDisplayAlpha2D_frag_glsl";

    shDisplayAlpha2D();
};
