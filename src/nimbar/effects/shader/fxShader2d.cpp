#include "nimbar/effects/shader/fxShader2d.h"

fxShader2d::fxShader2d(FxClassInfo* info) : FxClass(info) {
    program.SetValueBuffer(uniformValues, static_cast<int>(FieldOffset(static_cast<fxBase*>(this), uniformValues)),
                           kUniformWords);
    program.SetOwner(&owner);
}

fxShader2d::~fxShader2d() { program.SetOwner(nullptr); }

void fxShader2d::DrawGeometry() { program.DrawQuad(); }

// The program is the effect's own part; a const effect hands it out for reading labels and uniforms.
shShader* fxShader2d::GetShaderProgram() const { return const_cast<shShader2D*>(&program); }
