#pragma once
// Dear ImGui's platform and renderer back ends (GLFW input, OpenGL 3 drawing)
// behind a few calls; nothing else includes the back ends' headers. The Dear
// ImGui context itself (imgui.h) is created and used by the callers.
//
//   ImGui::CreateContext();
//   platform::InitUiBackend(window);        // the window's context is current
//   while (...) {
//       platform::NewUiFrame();             // back ends, then ImGui::NewFrame
//       ... widgets ...
//       ImGui::Render();
//       platform::RenderUiDrawData(ImGui::GetDrawData());
//   }
//   platform::ShutdownUiBackend();
//   ImGui::DestroyContext();
//
// The renderer alone (no window input: panel images drawn into a framebuffer
// of ours) is InitUiRenderer / NewUiRendererFrame / RenderUiDrawData /
// ShutdownUiRenderer. The renderer loads the GL functions it needs itself and
// compiles its programs as "#version 450 core"; it restores the GL state it
// touches when drawing.
struct GLFWwindow;
struct ImDrawData;

namespace platform {

// The OpenGL 3 renderer on the current GL context; false when it could not be set up.
bool InitUiRenderer();
void NewUiRendererFrame();
// Draws the frame's draw data into the bound framebuffer.
void RenderUiDrawData(ImDrawData* drawData);
void ShutdownUiRenderer();

// GLFW input of `window` (the back end chains the window's existing callbacks)
// and the renderer; false when either failed (neither is left set up).
bool InitUiBackend(GLFWwindow* window);
// Starts a frame: renderer, window input, then the Dear ImGui core.
void NewUiFrame();
void ShutdownUiBackend();

} // namespace platform
