#pragma once
// The end of a benchmark that played the engine's own effects on "Default":
// the buffer and the built-in programs release their GL objects while the
// context still exists, then the window goes.
//
//   ... the benchmark's timelines cleared and destroyed first ...
//   CloseEngineGl(window);
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/render/builtin/BuiltinShaders.h"

#include <GLFW/glfw3.h>

inline void CloseEngineGl(GLFWwindow* window) {
    RenderBuffer::Current = nullptr;
    RenderBuffer::Default.Release();
    ReleaseBuiltinShaders();
    glfwDestroyWindow(window);
    glfwTerminate();
}
