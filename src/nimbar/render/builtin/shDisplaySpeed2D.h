#pragma once
// Debug view of a velocity texture: x and y, each divided by fSpeedMax, in
// red (x < 0), cyan (x > 0), green (y < 0) and magenta (y > 0); black at rest.
//
//   GetDisplaySpeed2D().BeginTextured(texture, {1, 1});
//   GetDisplaySpeed2D().DrawQuad();
//   GetDisplaySpeed2D().End();
#include "nimbar/render/builtin/shTextureView2D.h"
#include "nimbar/render/shader/StoredUniform.h"

class shDisplaySpeed2D : public shTextureView2D {
public:
    static constexpr const char* kFragmentName = "shDisplaySpeed2D_frag_glsl";

    shDisplaySpeed2D();

    StoredUniform<float> fSpeedMax{"fSpeedMax", 1000.0f};

protected:
    void OnCompiled() override;
};
