#pragma once
// The image effect's 3D program: a textured quad in the scene of the current
// render buffer's camera, FragColor = texture x MUL_COLOR + ADD_COLOR.
//
//   shImage3d& image = GetImage3d();
//   image.mulColor.value = fade * colorMul;   image.addColor.value = fade * colorAdd;
//   image.Begin();                // MVP from the current render buffer, the two colours
//   glBindTextureUnit(0, picture);  ... draw (positions at vsPosition = 0, coordinates at vsTexCoord = 1) ...
//   image.End();
#include "nimbar/render/shader/StoredUniform.h"
#include "nimbar/render/shader/shShader3D.h"

class shImage3d : public shShader3D {
public:
    static constexpr const char* kVertexName = "shImage3d_vert_glsl";
    static constexpr const char* kFragmentName = "shImage3d_frag_glsl";

    // The embedded stages where a stage has none, vsPosition and vsTexCoord
    // bound to attributes 0 and 1, then shShader3D::Init.
    void Init() override;
    void Begin() override; // shShader3D::Begin, then the two colours

    StoredUniform<glm::vec4> mulColor{"MUL_COLOR", {1.0f, 1.0f, 1.0f, 1.0f}};
    StoredUniform<glm::vec4> addColor{"ADD_COLOR", {0.0f, 0.0f, 0.0f, 0.0f}};
    StoredUniform<int> textureUnit{"TEX_ID", 0};

protected:
    void OnCompiled() override;
};
