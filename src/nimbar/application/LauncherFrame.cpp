/*
 * Draws one launcher frame and turns the viewer's choices into a command line. The widgets edit
 * the choices in place, the line is then composed from them, and the optional demo section appends
 * its own text before the line is shown. The choices and the line live in the caller's FrameState
 * between frames.
 */
#include "nimbar/application/LauncherFrame.h"

#include "nimbar/application/AppSettings.h"

#include <imgui.h>

namespace Launcher {
namespace {

const ImVec4 kHeadingColour(0.0f, 1.0f, 0.0f, 1.0f);

void Heading(const char* text) {
    ImGui::TextColored(kHeadingColour, "%s", text);
    ImGui::Separator();
    ImGui::NewLine();
}

// SizeX, then SizeY, which follows the width and cannot be edited under a forced ratio.
void CustomSizeFields(Choices& choices) {
    // The clamp runs before the field is drawn, so a width typed now is brought into range by the
    // next frame's call.
    ClampCustomWidth(choices);
    ImGui::InputInt("SizeX", &choices.customWidth, 1, 100);
    const bool ratioForced = RatioAspect(choices.ratioChoice) > 0.0f;
    ImGui::BeginDisabled(ratioForced);
    // Called after the width field so that a forced ratio uses the width just edited.
    FollowCustomHeight(choices);
    ImGui::InputInt("SizeY", &choices.customHeight, 1, 100);
    ImGui::EndDisabled();
}

void RenderOptions(Choices& choices, int launcherWidth) {
    Heading("Render Options");
    ImGui::Indent();
    ImGui::Checkbox("Render Fullscreen", &choices.fullScreen);
    ImGui::Checkbox("Render VSync", &choices.verticalSync);
    ImGui::SetNextItemWidth(static_cast<float>(launcherWidth - 64));
    ImGui::Combo("##Render Size", &choices.sizeChoice, kSizeItems, kSizeItemCount);
    if (choices.sizeChoice == 0) CustomSizeFields(choices);
    ImGui::SetNextItemWidth(300.0f);
    ImGui::Combo("(add black borders)", &choices.ratioChoice, kRatioItems, kRatioItemCount);
}

void DemoOptions(FrameState& state, const AppSettings& settings) {
    ImGui::Unindent();
    ImGui::NewLine();
    ImGui::Separator();
    Heading("Demo Options");
    ImGui::Indent();
    state.composedLine += settings.onDemoOptions(state.processCommandLine.c_str());
}

} // namespace

bool DrawFrame(FrameState& state, const AppSettings& settings, int launcherWidth) {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->WorkPos);
    ImGui::SetNextWindowSize(viewport->WorkSize);
    ImGui::Begin(kWindowName);
    RenderOptions(state.choices, launcherWidth);
    // Assigned, not appended, so demo text from the previous frame does not pile up.
    state.composedLine = ComposeLine(state.choices);
    if (settings.onDemoOptions) DemoOptions(state, settings);
    // Closes the indent RenderOptions leaves open; DemoOptions closes and reopens it, so one call
    // balances both paths.
    ImGui::Unindent();
    ImGui::NewLine();
    ImGui::Separator();
    ImGui::Text("Associated command line : %s", state.composedLine.c_str());
    const bool started = ImGui::Button(kStartLabel);
    ImGui::End();
    return started;
}

} // namespace Launcher
