/*
 * Runs Dear ImGui frames on a context of its own, feeding the mouse straight into the IO state and
 * reading results from the last item and the draw data. Frame brackets a callback with BeginFrame
 * and EndFrame, and Click is built from three such frames. The renderer chosen at construction
 * decides whether set-up, frame start, drawing and shutdown touch the OpenGL back end.
 */
#include "support/ImGuiHarness.h"

#include <backends/imgui_impl_opengl3.h>

namespace {
constexpr float kFrameStep = 1.0f / 60.0f;
}

ImGuiHarness::ImGuiHarness(Renderer renderer_, ImVec2 displaySize) : renderer(renderer_) {
    context = ImGui::CreateContext();
    ImGui::SetCurrentContext(context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // tests leave no files behind
    io.LogFilename = nullptr;
    io.DisplaySize = displaySize;
    io.DeltaTime = kFrameStep;
    if (renderer == WithGl) {
        ImGui_ImplOpenGL3_Init("#version 450 core");
    } else {
        // NewFrame needs a built atlas; without a renderer nobody uploads it.
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    }
}

ImGuiHarness::~ImGuiHarness() {
    // Shutdown acts on the current context, so this harness's own is selected first, and the back
    // end goes while that context still exists.
    ImGui::SetCurrentContext(context);
    if (renderer == WithGl) ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext(context);
}

void ImGuiHarness::BeginFrame() {
    ImGui::SetCurrentContext(context);
    if (renderer == WithGl) ImGui_ImplOpenGL3_NewFrame();
    ImGui::GetIO().DeltaTime = kFrameStep;
    ImGui::NewFrame();
}

void ImGuiHarness::EndFrame() { ImGui::Render(); }

void ImGuiHarness::Frame(const std::function<void()>& draw) {
    BeginFrame();
    draw();
    EndFrame();
}

// The position holds until the next call, as no platform back end overwrites it; the following
// NewFrame picks it up.
void ImGuiHarness::MoveMouse(ImVec2 position) { ImGui::GetIO().MousePos = position; }

void ImGuiHarness::SetMouseDown(bool down) { ImGui::GetIO().MouseDown[0] = down; }

void ImGuiHarness::Click(ImVec2 position, const std::function<void()>& draw) {
    MoveMouse(position);
    SetMouseDown(false);
    Frame(draw); // hover first: ImGui takes a press only on a hovered item
    SetMouseDown(true);
    Frame(draw);
    SetMouseDown(false);
    Frame(draw);
}

ImRect ImGuiHarness::LastItemRect() { return {ImGui::GetItemRectMin(), ImGui::GetItemRectMax()}; }

ImDrawData* ImGuiHarness::GetDrawData() const { return ImGui::GetDrawData(); }

void ImGuiHarness::DrawWithGl() {
    if (renderer == WithGl) ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}
