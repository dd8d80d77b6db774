#pragma once
// The hidden window of the programs that need GL without showing anything
// (the GL tests, the fuzz program of the effects that read files): an OpenGL
// 4.5 core context with 24 depth and 8 stencil bits, made current, the GL
// functions loaded. glfwInit is the caller's.
//
//   if (!glfwInit()) ...;
//   GLFWwindow* window = CreateHiddenGlWindow("gl_tests", 256, 256, true);  // null: no such context
#include <glad/gl.h>
#include <GLFW/glfw3.h>

inline GLFWwindow* CreateHiddenGlWindow(const char* title, int width, int height, bool debugContext) {
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 5);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_DEBUG_CONTEXT, debugContext ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    glfwWindowHint(GLFW_STENCIL_BITS, 8);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    GLFWwindow* window = glfwCreateWindow(width, height, title, nullptr, nullptr);
    if (!window) return nullptr;
    glfwMakeContextCurrent(window);
    gladLoadGL(glfwGetProcAddress);
    return window;
}
