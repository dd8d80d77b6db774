#pragma once
// The 2D shader effect: an fxShader whose program (an embedded shShader2D)
// draws one quad over the viewport. Its class record (group "2d", the
// per-instance flag: the engine's class table sets them) gives each instance
// a private copy of the class records, so the ATTR= uniforms of its fragment file are
// attributes of this effect alone, saved under "PropertiesDynamic".
//
//   {"Class": "fxShader2d", "Properties": {"Shaders/Fragment": "shader/sky.fs",
//    "Shaders/Vertex": "", "TimeMode": 2}, "PropertiesDynamic": {"Speed": 0.5}}
//
// (An effect JSON naming "fxShader" makes one of these.) The values of the
// uniforms live in the effect's uniformValues block; drivers, the loader and
// the saver reach them there, and the program uploads them at Begin.
#include "nimbar/effects/framework/FxShaderOwner.h"
#include "nimbar/effects/shader/fxShader.h"
#include "nimbar/render/shader/shShader2D.h"

class fxShader2d : public FxClass<fxShader2d, fxShader> {
public:
    static constexpr const char* kClassName = "fxShader2d";

    explicit fxShader2d(FxClassInfo* info);
    ~fxShader2d() override;

    void DrawGeometry() override;     // the quad over the viewport
    shShader* GetShaderProgram() const override;

    shShader2D program;
    FxShaderOwner owner{*this};
};
