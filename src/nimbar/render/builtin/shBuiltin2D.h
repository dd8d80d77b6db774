#pragma once
// A 2D program whose stage texts are embedded in the engine: the built-in
// debug views, the ring and rectangle drawers and the stencil range pass.
//
//   class shDrawRect2D : public shBuiltin2D {
//       shDrawRect2D() : shBuiltin2D(kFragmentText, "shDrawRect2D_frag_glsl") {}
//   };
//   program.Init();   // the embedded texts where a stage has none, then shShader2D::Init
//
// A stage that already has a text (set by its user before Init) keeps it.
#include "nimbar/render/shader/shShader2D.h"

class shBuiltin2D : public shShader2D {
public:
    // The texts must live as long as the program (string literals); a null
    // vertex text keeps the 2D vertex stage of shShader2D.
    shBuiltin2D(const char* fragmentText, const char* fragmentName, const char* vertexText = nullptr,
                const char* vertexName = nullptr);

    void Init() override;

private:
    const char* fragmentText;
    const char* fragmentName;
    const char* vertexText;
    const char* vertexName;
};
