#pragma once
// The sixteen 2D programs every fluid display draws its passes with, built
// from the table in FluidProgramTable.h: each fragment stage is the
// declarations the table's uniforms give followed by the pass's math.
//
//   FluidPrograms::GetAll();                 // start-up: constructed, nothing compiled
//   FluidPrograms::Retain();                 // a display's creation: built when not yet
//   shShader2D& p = FluidPrograms::Get(FluidProgram_Copy);
//   FluidPrograms::Drop();                   // its release: the last user frees them
//   FluidPrograms::Release();                // shutdown, while the context exists
//
// The GLSL fixes `aPosition` at attribute 0 and every sampler but `uSource`
// at its unit (layout qualifiers), because shShader::Begin rebuilds a released
// program through Init, which binds no attribute names and leaves samplers on
// unit 0. Main thread only.
#include "nimbar/render/shader/shShader2D.h"
#include "nimbar/vector/fluid/FluidProgramTable.h"

#include <array>
#include <string>

class FluidPrograms {
public:
    static constexpr const char* kBaseVertexName = "shFluid2d_vert_base_glsl";
    static constexpr const char* kBlurVertexName = "shFluid2d_vert_blur_glsl";

    // The sixteen programs, constructed on first use (the engine's globals do that at start-up).
    static std::array<shShader2D, FluidProgram_Count>& GetAll();
    static shShader2D& Get(int program) { return GetAll()[static_cast<size_t>(program)]; }
    // The program at index 0 has a GL program.
    static bool IsBuilt();
    // A display starts using them: built (1, 2, 0, 3 .. 15) when not built yet.
    static void Retain();
    // A display stops using them: the last user releases them.
    static void Drop();
    static int GetUserCount();
    // Shutdown: releases them whoever still counts as a user.
    static void Release();
    // The generated text of a fragment stage, "SHADER_RAW" first.
    static const std::string& GetFragmentSource(int program);
    static const char* GetVertexSource(bool blur);
};
