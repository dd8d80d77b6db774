#pragma once
// A headless Dear ImGui context for tests of widgets and panels: no window and
// no platform back end. The display has a fixed size, the font atlas is built,
// nothing is saved to an ini file, and every frame advances 1/60 s. Input is
// set by hand between frames.
//
//   ImGuiHarness ui;                        // context current until destroyed
//   ImRect button;
//   auto draw = [&] {
//       ImGui::Begin("Panel");
//       if (ImGui::Button("Go")) ++clicks;
//       button = ui.LastItemRect();
//       ImGui::End();
//   };
//   ui.Frame(draw);                         // lays the panel out
//   ui.Click(button.GetCenter(), draw);     // hover, press, release: three frames
//
// With ImGuiHarness::WithGl (GL test programs only) the OpenGL 3 renderer back
// end is set up too, and DrawWithGl draws the last frame into the bound
// framebuffer; the back end restores the GL state it touches.
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>

class ImGuiHarness {
public:
    enum Renderer { Headless, WithGl };

    explicit ImGuiHarness(Renderer renderer = Headless, ImVec2 displaySize = {800.0f, 600.0f});
    ~ImGuiHarness();
    ImGuiHarness(const ImGuiHarness&) = delete;
    ImGuiHarness& operator=(const ImGuiHarness&) = delete;

    void BeginFrame(); // NewFrame
    void EndFrame();   // Render: the draw data of the frame is ready
    void Frame(const std::function<void()>& draw);

    // Mouse input for the next frames.
    void MoveMouse(ImVec2 position);
    void SetMouseDown(bool down);
    // Three frames of `draw`: the mouse moves to `position`, presses, releases.
    // A button under it reports its click in the third frame.
    void Click(ImVec2 position, const std::function<void()>& draw);

    // The rectangle of the widget submitted last (inside a draw callback).
    static ImRect LastItemRect();

    ImDrawData* GetDrawData() const;
    // WithGl only: draws the last frame into the bound framebuffer.
    void DrawWithGl();

private:
    ImGuiContext* context = nullptr;
    Renderer renderer;
};
