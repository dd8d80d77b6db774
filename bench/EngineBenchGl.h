#pragma once
// What the benchmarks that play the engine's own effects on "Default" share:
// a check that what they measured is the program's picture, and their end,
// where the buffer and the built-in programs release their GL objects while
// the context still exists before the window goes.
//
//   PictureCheck check;                    // before the measured frames
//   for (auto _ : state) ... frames ...
//   check.Check(state);                    // no figure when the picture was not the program's
//   ... the benchmark's timelines cleared and destroyed first ...
//   CloseEngineGl(window);
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/render/builtin/BuiltinShaders.h"
#include "nimbar/render/texture/Texture.h"
#include "nimbar/vector/display/DisplayBase.h"

#include <benchmark/benchmark.h>
#include <GLFW/glfw3.h>

#include <cstdint>

// A frame time is worth printing only for frames that show what the program
// shows: "Default" has its vector display (a buffer made without the display
// classes has none, and every vector effect draws nothing into it), and no
// texture sampled a buffer link that could not show (texture 0 instead).
class PictureCheck {
public:
    PictureCheck() : blankLinks(Texture::blankBufferLinks) {}

    // Marks the benchmark failed, so that it prints no figure, when either happened.
    void Check(benchmark::State& state) const {
        if (!RenderBuffer::Default.GetDisplay(DisplayKind_Vector, false))
            state.SkipWithError("\"Default\" has no vector display: the display classes were not installed");
        else if (Texture::blankBufferLinks != blankLinks)
            state.SkipWithError("a texture sampled a buffer that could not show: texture 0 was drawn instead");
    }

private:
    uint32_t blankLinks;
};

inline void CloseEngineGl(GLFWwindow* window) {
    RenderBuffer::Current = nullptr;
    RenderBuffer::Default.Release();
    ReleaseBuiltinShaders();
    glfwDestroyWindow(window);
    glfwTerminate();
}
