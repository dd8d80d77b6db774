#include "nimbar/render/builtin/BuiltinShaders.h"

#include "nimbar/render/text/DebugText.h"
#include "nimbar/render/builtin/shBufferStencil.h"
#include "nimbar/render/builtin/shCopyColor2D.h"
#include "nimbar/render/builtin/shDisplayAlpha2D.h"
#include "nimbar/render/builtin/shDisplayDepth2D.h"
#include "nimbar/render/builtin/shDisplaySpeed2D.h"
#include "nimbar/render/builtin/shDisplayStencil2D.h"
#include "nimbar/render/builtin/shDrawCircle2D.h"
#include "nimbar/render/builtin/shDrawRect2D.h"
#include "nimbar/render/builtin/shGridShader.h"
#include "nimbar/render/builtin/shSimpleDepthShader.h"

namespace {

// Constructed before the entry point with the engine's globals, built by
// CreateBuiltinShaders and released by ReleaseBuiltinShaders while the context
// exists. When the holder is destroyed at process exit the context (and the
// GL library) is gone: a program the shutdown did not release must not be
// deleted then.
struct BuiltinPrograms {
    shCopyColor2D copyColor2D;
    shDisplayAlpha2D displayAlpha2D;
    shDisplayDepth2D displayDepth2D;
    shDisplaySpeed2D displaySpeed2D;
    shDisplayStencil2D displayStencil2D;
    shDrawCircle2D drawCircle2D;
    shDrawRect2D drawRect2D;
    shBufferStencil bufferStencil;
    shSimpleDepthShader simpleDepthShader;

    std::vector<shShader*> All() {
        return {&copyColor2D,  &displayAlpha2D, &displayDepth2D, &displaySpeed2D,   &displayStencil2D,
                &drawCircle2D, &drawRect2D,     &bufferStencil,  &simpleDepthShader};
    }
    ~BuiltinPrograms() {
        for (shShader* program : All()) program->ForgetGlObjects();
    }
};

BuiltinPrograms& Builtins() {
    static BuiltinPrograms builtins;
    return builtins;
}
BuiltinShaderExtension extension;
bool editorGridOn = false;
bool editorGridBuilt = false; // Init ran since start-up (or the last release)

// Constructed on the first frame that draws it, destroyed at exit like the others.
struct EditorGrid {
    shGridShader shader;
    ~EditorGrid() {
        shader.ForgetGlObjects();
        shader.ForgetGeometry();
    }
};

EditorGrid& Grid() {
    static EditorGrid grid;
    return grid;
}

} // namespace

shCopyColor2D& GetCopyColor2D() { return Builtins().copyColor2D; }
shDisplayAlpha2D& GetDisplayAlpha2D() { return Builtins().displayAlpha2D; }
shDisplayDepth2D& GetDisplayDepth2D() { return Builtins().displayDepth2D; }
shDisplaySpeed2D& GetDisplaySpeed2D() { return Builtins().displaySpeed2D; }
shDisplayStencil2D& GetDisplayStencil2D() { return Builtins().displayStencil2D; }
shDrawCircle2D& GetDrawCircle2D() { return Builtins().drawCircle2D; }
shDrawRect2D& GetDrawRect2D() { return Builtins().drawRect2D; }
shBufferStencil& GetBufferStencil() { return Builtins().bufferStencil; }
shSimpleDepthShader& GetSimpleDepthShader() { return Builtins().simpleDepthShader; }
std::vector<shShader*> GetBuiltinShaders() { return Builtins().All(); }

void SetBuiltinShaderExtension(const BuiltinShaderExtension& e) { extension = e; }

void CreateBuiltinShaders() {
    // Each Init looks up and uploads the program's own uniforms (OnCompiled).
    for (shShader* program : Builtins().All()) program->Init();
    if (extension.create) extension.create();
}

void ReleaseBuiltinShaders() {
    if (extension.release) extension.release();
    for (shShader* program : Builtins().All()) program->Release();
    // The grid too, so that a later start in a new context builds it again
    // instead of drawing with names of the old one.
    if (editorGridBuilt) {
        Grid().shader.Release();
        editorGridBuilt = false;
    }
    shShader2D::ReleaseSharedQuad();
    ReleaseDebugText();
    shShader::ReleaseAllStageObjects();
}

void SetEditorGrid(bool on) { editorGridOn = on; }
bool IsEditorGridOn() { return editorGridOn; }

void DrawEditorGrid() {
    shGridShader& grid = Grid().shader;
    if (!editorGridBuilt) grid.Init();
    editorGridBuilt = true;
    grid.Begin();
    grid.End();
}
