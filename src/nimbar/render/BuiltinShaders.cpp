#include "nimbar/render/BuiltinShaders.h"

#include "nimbar/render/shCopyColor2D.h"

namespace {

// Constructed before the entry point, compiled by CreateBuiltinShaders and
// released by ReleaseBuiltinShaders while the context exists. When the
// holder is destroyed at process exit the context (and the GL library) is
// gone, and a program the shutdown did not release must not be deleted then.
struct BuiltinPrograms {
    shCopyColor2D copyColor2D;
    ~BuiltinPrograms() { copyColor2D.ForgetGlObjects(); }
};

BuiltinPrograms builtins;

} // namespace

shCopyColor2D& GetCopyColor2D() { return builtins.copyColor2D; }

void CreateBuiltinShaders() { builtins.copyColor2D.Init(); }

void ReleaseBuiltinShaders() {
    builtins.copyColor2D.Release();
    // The shared quad of the 2D programs goes with them, while the context exists.
    shShader2D::ReleaseSharedQuad();
}
