/*
 * Forwards each call to Dear ImGui's GLFW and OpenGL 3 back ends, pairing them in the order they
 * need.
 */
#include "platform/UiBackend.h"

#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

namespace platform {

bool InitUiRenderer() { return ImGui_ImplOpenGL3_Init("#version 450 core"); }

void NewUiRendererFrame() { ImGui_ImplOpenGL3_NewFrame(); }

void RenderUiDrawData(ImDrawData* drawData) {
    if (drawData) ImGui_ImplOpenGL3_RenderDrawData(drawData);
}

void ShutdownUiRenderer() { ImGui_ImplOpenGL3_Shutdown(); }

bool InitUiBackend(GLFWwindow* window) {
    if (!ImGui_ImplGlfw_InitForOpenGL(window, true)) return false;
    if (InitUiRenderer()) return true;
    // Without this the window's callbacks would stay installed after a failed start.
    ImGui_ImplGlfw_Shutdown();
    return false;
}

void NewUiFrame() {
    NewUiRendererFrame();
    ImGui_ImplGlfw_NewFrame();
    // Reads the display size and input that the window back end has just set.
    ImGui::NewFrame();
}

void ShutdownUiBackend() {
    ShutdownUiRenderer();
    ImGui_ImplGlfw_Shutdown();
}

} // namespace platform
