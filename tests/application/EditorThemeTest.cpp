/*
 * Applies the editor theme to a new ImGui context and compares the style with fixed values and
 * with ImGui's own defaults. The roundings and a sample of the colours must take the theme's
 * values, while the table colours must stay as they were.
 */
#include "nimbar/application/EditorTheme.h"

#include <gtest/gtest.h>
#include <imgui.h>

namespace {

void ExpectColour(const ImVec4& got, const ImVec4& want) {
    EXPECT_FLOAT_EQ(got.x, want.x);
    EXPECT_FLOAT_EQ(got.y, want.y);
    EXPECT_FLOAT_EQ(got.z, want.z);
    EXPECT_FLOAT_EQ(got.w, want.w);
}

} // namespace

TEST(ApplyEditorTheme, SquaresTheCornersAndPaintsThePaletteKeepingTheTableColours) {
    ImGuiContext* context = ImGui::CreateContext();
    // This has to be a copy taken before the theme is applied: GetStyle returns a reference to the
    // live style, which would show the changed colours.
    const ImGuiStyle defaults = ImGui::GetStyle();
    ApplyEditorTheme();
    const ImGuiStyle& style = ImGui::GetStyle();
    EXPECT_EQ(style.WindowRounding, 0.0f);
    EXPECT_EQ(style.FrameRounding, 0.0f);
    EXPECT_EQ(style.GrabRounding, 0.0f);
    struct Case {
        ImGuiCol colour;
        ImVec4 value;
    };
    for (const Case& c : {Case{ImGuiCol_Text, {0.95f, 0.96f, 0.98f, 1.0f}},
                          Case{ImGuiCol_WindowBg, {0.11f, 0.15f, 0.17f, 1.0f}},
                          Case{ImGuiCol_FrameBg, {0.2f, 0.25f, 0.29f, 1.0f}},
                          Case{ImGuiCol_CheckMark, {0.28f, 0.56f, 1.0f, 1.0f}},
                          Case{ImGuiCol_PopupBg, {0.08f, 0.08f, 0.08f, 0.94f}},
                          Case{ImGuiCol_BorderShadow, {0.0f, 0.0f, 0.0f, 0.0f}},
                          Case{ImGuiCol_ModalWindowDimBg, {0.8f, 0.8f, 0.8f, 0.35f}}}) {
        SCOPED_TRACE(ImGui::GetStyleColorName(c.colour));
        ExpectColour(style.Colors[c.colour], c.value);
    }
    // Compared with the copy and not with numbers, so the check holds whatever defaults ImGui has.
    for (ImGuiCol table : {ImGuiCol_TableHeaderBg, ImGuiCol_TableBorderStrong, ImGuiCol_TableBorderLight,
                           ImGuiCol_TableRowBg, ImGuiCol_TableRowBgAlt}) {
        SCOPED_TRACE(ImGui::GetStyleColorName(table));
        ExpectColour(style.Colors[table], defaults.Colors[table]);
    }
    // The style reference points into the context, so this comes last.
    ImGui::DestroyContext(context);
}
