#pragma once
// A cube-map sky behind the current render buffer's 3D scene: drawn at the
// far plane with the camera's rotation only (the sky stays at infinity), so
// it fills only the pixels whose depth is still cleared. shSkybox tone-maps
// and gamma-corrects the cube map (c / (c + 1), then ^(1 / 2.2)), then
// applies "ColorMul" and "ColorAdd" scaled by the fade and "Intensity", and
// the result is blended by "ColorBlend" (the drawing effects' blend table).
//
//   fx->SetState(1);        // OnStartDemo: the cube's vertex array (once) and the
//                           // program, where "Default" exists (GL is there)
//   fx->ExternalUpdate();   // OnUpdate: the sky texture resolved, the cube drawn
//   fx->SetState(0);        // OnKillDemo: the vertex array and buffer deleted
//
// The sky must be a cube map: a "-CANVAS" picture, a "-FACE" set or an
// "envmap.hdr" picture. Any other texture draws nothing, with one log line
// per texture name. Left behind: depth function GL_LEQUAL and the blend
// state of "ColorBlend".
#include "nimbar/effects/framework/FxClass.h"
#include "nimbar/render/shader/StoredUniform.h"
#include "nimbar/render/shader/shShader3D.h"
#include "nimbar/render/texture/Texture.h"

#include <glad/gl.h>
#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <string>

// The sky's program: "MVP" is the projection times the view's rotation;
// the vertex stage puts every vertex at depth 1 (gl_Position = p.xyww).
class shSkybox : public shShader3D {
public:
    static constexpr const char* kVertexName = "shSkybox_vert_glsl";
    static constexpr const char* kFragmentName = "shSkybox_frag_glsl";

    // The embedded stages where a stage has none, then shShader3D::Init.
    void Init() override;
    // shShader::Begin, depth test on with GL_LEQUAL, "MVP" from the current
    // render buffer without the view's translation, both colours.
    void Begin() override;

    StoredUniform<glm::vec4> addColor{"vAddColor", {0.0f, 0.0f, 0.0f, 0.0f}};
    StoredUniform<glm::vec4> mulColor{"vMulColor", {1.0f, 1.0f, 1.0f, 1.0f}};

protected:
    void OnCompiled() override;
};

class fxSkybox : public FxClass<fxSkybox, fxBase> {
public:
    static constexpr const char* kClassName = "fxSkybox";
    static constexpr uint32_t kEditorColor = 0xfff71ce6;
    static constexpr int kCubeVertexCount = 36;
    // The cube [-1, 1]^3: faces z = -1, x = -1, x = +1, z = +1, y = +1,
    // y = -1, two triangles each, every one counter-clockwise seen from inside
    // (culling left on by another effect hides none).
    static const std::array<float, kCubeVertexCount * 3> kCubeVertices;

    using FxClass::FxClass;
    ~fxSkybox() override;

    static void DeclareRecord(FxClassInfo& info);
    static void DeclareOwnAttributes(FxClassInfo& info, const fxSkybox& sample);

    void OnStartDemo() override;
    void OnKillDemo() override;
    void OnUpdate() override;

    shSkybox program;
    Texture sky; // "Skybox"
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    glm::vec4 ColorMul{1.0f};
    glm::vec4 ColorAdd{0.0f};
    float Intensity = 1.0f;
    int32_t ColorBlend = 1; // "Alpha*Copy"

private:
    // The sky's GL name, its picture loaded when it was not, with the draw
    // target (framebuffers and viewport) as it was; 0 when it has none.
    GLuint ResolveSky();
    // The GL name of the sky when it is a cube map; 0 otherwise.
    GLuint GetSkyTexture();
    void DeleteCube();

    std::string refusedName; // the last texture name logged as no cube map
};
