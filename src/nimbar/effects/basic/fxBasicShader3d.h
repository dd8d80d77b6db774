#pragma once
// The engine's 3D test effect: a fixed cube, 20 units on a side and centred
// on the origin, drawn in wireframe (white lines over black faces, face
// diagonals included) through the current render buffer's camera. It shows
// that a program, the buffer's camera and the effect framework work together.
//
//   fx->SetState(1);        // nothing of its own: a start touches no GL
//   fx->ExternalUpdate();   // OnUpdate: a vertex buffer and array made at the first; the cube
//                           // drawn, depth test on while drawing and off afterwards
//   fx->SetState(0);        // OnKillDemo: both deleted, made anew after the next start
#include "nimbar/effects/framework/FxClass.h"
#include "nimbar/effects/basic/shBasicShader3d.h"

#include <glad/gl.h>

#include <array>

class fxBasicShader3d : public FxClass<fxBasicShader3d, fxBase> {
public:
    static constexpr const char* kClassName = "fxBasicShader3d";
    static constexpr int kCubeVertexCount = 36; // twelve triangles

    // x, y, z of each corner of the twelve triangles, tightly packed.
    static const std::array<float, kCubeVertexCount * 3> kCubeVertices;

    using FxClass::FxClass;
    ~fxBasicShader3d() override;

    static void DeclareRecord(FxClassInfo& info) { info.editorColor = 0; }

    void OnKillDemo() override;
    void OnUpdate() override;

    shBasicShader3d program;
    GLuint vertexBuffer = 0; // 0 = none
    GLuint vertexArray = 0;

private:
    void CreateBuffers();
    void DeleteBuffers();
};
