/*
 * Writes a table of fixed colours and three zero roundings into the style of the current Dear
 * ImGui context. The table is plain data: ApplyEditorTheme walks it once and copies each row into
 * the style's colour array at the slot the row names. Whatever is not named here keeps the value
 * the style already had.
 */
#include "nimbar/application/EditorTheme.h"

#include <imgui.h>

namespace {

// One row: the slot to set and its red, green, blue and alpha, from 0 to 1. Because the row names
// its slot, the table need not follow the order of ImGuiCol, whose values can shift between Dear
// ImGui releases.
struct ThemeColour {
    ImGuiCol colour;
    float r, g, b, a;
};

// No slot appears twice; if one did, the later row would win. The docking rows sit behind the
// #ifdef because their enumerators exist only in builds with docking.
constexpr ThemeColour kThemeColours[] = {
    {ImGuiCol_Text, 0.95f, 0.96f, 0.98f, 1.0f},
    {ImGuiCol_TextDisabled, 0.36f, 0.42f, 0.47f, 1.0f},
    {ImGuiCol_WindowBg, 0.11f, 0.15f, 0.17f, 1.0f},
    {ImGuiCol_ChildBg, 0.15f, 0.18f, 0.22f, 1.0f},
    {ImGuiCol_PopupBg, 0.08f, 0.08f, 0.08f, 0.94f},
    {ImGuiCol_Border, 0.08f, 0.1f, 0.12f, 1.0f},
    {ImGuiCol_BorderShadow, 0.0f, 0.0f, 0.0f, 0.0f},
    {ImGuiCol_FrameBg, 0.2f, 0.25f, 0.29f, 1.0f},
    {ImGuiCol_FrameBgHovered, 0.12f, 0.2f, 0.28f, 1.0f},
    {ImGuiCol_FrameBgActive, 0.09f, 0.12f, 0.14f, 1.0f},
    {ImGuiCol_TitleBg, 0.09f, 0.12f, 0.14f, 0.65f},
    {ImGuiCol_TitleBgActive, 0.08f, 0.1f, 0.12f, 1.0f},
    {ImGuiCol_TitleBgCollapsed, 0.0f, 0.0f, 0.0f, 0.51f},
    {ImGuiCol_MenuBarBg, 0.15f, 0.18f, 0.22f, 1.0f},
    {ImGuiCol_ScrollbarBg, 0.02f, 0.02f, 0.02f, 0.39f},
    {ImGuiCol_ScrollbarGrab, 0.2f, 0.25f, 0.29f, 1.0f},
    {ImGuiCol_ScrollbarGrabHovered, 0.18f, 0.22f, 0.25f, 1.0f},
    {ImGuiCol_ScrollbarGrabActive, 0.09f, 0.21f, 0.31f, 1.0f},
    {ImGuiCol_CheckMark, 0.28f, 0.56f, 1.0f, 1.0f},
    {ImGuiCol_SliderGrab, 0.28f, 0.56f, 1.0f, 1.0f},
    {ImGuiCol_SliderGrabActive, 0.37f, 0.61f, 1.0f, 1.0f},
    {ImGuiCol_Button, 0.2f, 0.25f, 0.29f, 1.0f},
    {ImGuiCol_ButtonHovered, 0.28f, 0.56f, 1.0f, 1.0f},
    {ImGuiCol_ButtonActive, 0.06f, 0.53f, 0.98f, 1.0f},
    {ImGuiCol_Header, 0.2f, 0.25f, 0.29f, 0.55f},
    {ImGuiCol_HeaderHovered, 0.26f, 0.59f, 0.98f, 0.8f},
    {ImGuiCol_HeaderActive, 0.26f, 0.59f, 0.98f, 1.0f},
    {ImGuiCol_Separator, 0.2f, 0.25f, 0.29f, 1.0f},
    {ImGuiCol_SeparatorHovered, 0.1f, 0.4f, 0.75f, 0.78f},
    {ImGuiCol_SeparatorActive, 0.1f, 0.4f, 0.75f, 1.0f},
    {ImGuiCol_ResizeGrip, 0.26f, 0.59f, 0.98f, 0.25f},
    {ImGuiCol_ResizeGripHovered, 0.26f, 0.59f, 0.98f, 0.67f},
    {ImGuiCol_ResizeGripActive, 0.26f, 0.59f, 0.98f, 0.95f},
    {ImGuiCol_Tab, 0.11f, 0.15f, 0.17f, 1.0f},
    {ImGuiCol_TabHovered, 0.26f, 0.59f, 0.98f, 0.8f},
    {ImGuiCol_TabActive, 0.2f, 0.25f, 0.29f, 1.0f},
    {ImGuiCol_TabUnfocused, 0.11f, 0.15f, 0.17f, 1.0f},
    {ImGuiCol_TabUnfocusedActive, 0.11f, 0.15f, 0.17f, 1.0f},
#ifdef IMGUI_HAS_DOCK
    {ImGuiCol_DockingPreview, 0.26f, 0.59f, 0.98f, 0.7f},
    {ImGuiCol_DockingEmptyBg, 0.2f, 0.2f, 0.2f, 1.0f},
#endif
    {ImGuiCol_PlotLines, 0.61f, 0.61f, 0.61f, 1.0f},
    {ImGuiCol_PlotLinesHovered, 1.0f, 0.43f, 0.35f, 1.0f},
    {ImGuiCol_PlotHistogram, 0.9f, 0.7f, 0.0f, 1.0f},
    {ImGuiCol_PlotHistogramHovered, 1.0f, 0.6f, 0.0f, 1.0f},
    {ImGuiCol_TextSelectedBg, 0.26f, 0.59f, 0.98f, 0.35f},
    {ImGuiCol_DragDropTarget, 1.0f, 1.0f, 0.0f, 0.9f},
    {ImGuiCol_NavHighlight, 0.26f, 0.59f, 0.98f, 1.0f},
    {ImGuiCol_NavWindowingHighlight, 1.0f, 1.0f, 1.0f, 0.7f},
    {ImGuiCol_NavWindowingDimBg, 0.8f, 0.8f, 0.8f, 0.2f},
    {ImGuiCol_ModalWindowDimBg, 0.8f, 0.8f, 0.8f, 0.35f},
};

} // namespace

// Needs a current context, since GetStyle returns a reference into it. A context created later
// starts with Dear ImGui's own style and needs its own call.
void ApplyEditorTheme() {
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 0.0f;
    style.FrameRounding = 0.0f;
    style.GrabRounding = 0.0f;
    // The CheckMark row, for example, sets Colors[ImGuiCol_CheckMark] to (0.28, 0.56, 1, 1), an
    // opaque blue.
    for (const ThemeColour& entry : kThemeColours)
        style.Colors[entry.colour] = ImVec4(entry.r, entry.g, entry.b, entry.a);
}
