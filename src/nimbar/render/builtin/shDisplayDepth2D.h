#pragma once
// Debug view of a depth texture: grey = depth^100, so that the values a
// perspective buffer crowds near 1 spread out (0.99 shows about 0.37). zFar
// and zNear are set but do not enter the colour.
//
//   GetDisplayDepth2D().BeginTextured(texture, {1, 1});
//   GetDisplayDepth2D().DrawQuad();
//   GetDisplayDepth2D().End();
#include "nimbar/render/builtin/shTextureView2D.h"
#include "nimbar/render/shader/StoredUniform.h"

class shDisplayDepth2D : public shTextureView2D {
public:
    static constexpr const char* kFragmentName = "shDisplayDepth2D_frag_glsl";

    shDisplayDepth2D();

    StoredUniform<float> zFar{"zFar", 1000.0f};
    StoredUniform<float> zNear{"zNear", 0.0f};

protected:
    void OnCompiled() override;
};
