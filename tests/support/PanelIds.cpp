/*
 * Works out widget IDs by pushing the same ID scopes in a frame of its own, and widget rectangles
 * by moving the mouse in small steps, drawing a frame at each and comparing the hovered ID.
 * LocateInColumn sweeps down a column and passes the hit span to LocateBeside, which sweeps across
 * its middle. The draw callback runs once per step, 320 times for a column 640 pixels high.
 */
#include "support/PanelIds.h"

#include <vector>

namespace {

constexpr float kStep = 2.0f; // pixels the mouse moves per frame

template <class Label>
ImGuiID IdInside(PanelHarness& ui, std::initializer_list<IdScope> scopes, Label label) {
    const std::vector<IdScope> chain(scopes);
    ImGuiID id = 0;
    ui.Frame([&] {
        for (const IdScope& scope : chain) std::visit([](auto part) { ImGui::PushID(part); }, scope);
        // GetID hashes the label with the top of the ID stack, so it has to run between the pushes
        // and the pops.
        id = ImGui::GetID(label);
        for (size_t i = 0; i < chain.size(); ++i) ImGui::PopID();
    });
    return id;
}

ImGuiID HoveredAt(PanelHarness& ui, ImVec2 position, const PanelHarness::Draw& draw) {
    ui.MoveMouse(position);
    ui.Frame(draw);
    return ImGui::GetCurrentContext()->HoveredId;
}

// The first point added replaces all four extremes, so no flag for "nothing hit yet" is needed.
ImRect Inverted() { return ImRect(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX); }

} // namespace

ImGuiID ScopedWidgetId(PanelHarness& ui, std::initializer_list<IdScope> scopes, const char* label) {
    return IdInside(ui, scopes, label);
}

ImGuiID ScopedWidgetId(PanelHarness& ui, std::initializer_list<IdScope> scopes, const void* object) {
    return IdInside(ui, scopes, object);
}

float TreeColumn(int depth) {
    const ImGuiStyle& style = ImGui::GetStyle();
    // With a padding of 8 and an indent of 20, depth 2 gives 8 + 40 + 2 = 50.
    return style.WindowPadding.x + static_cast<float>(depth) * style.IndentSpacing + kStep;
}

ImRect LocateInColumn(PanelHarness& ui, ImGuiID id, float x, const PanelHarness::Draw& draw) {
    ImRect column = Inverted();
    for (float y = 0.0f; y < ImGui::GetIO().DisplaySize.y; y += kStep)
        if (HoveredAt(ui, {x, y}, draw) == id) column.Add(ImVec2(x, y));
    // Without a hit there is no line to sweep across.
    if (column.IsInverted()) return column;
    ImRect found = LocateBeside(ui, column, id, draw);
    // The sweep across has a single y and so no height; the column supplies it.
    found.Add(column);
    return found;
}

void TypeIntoField(PanelHarness& ui, const ImRect& field, const char* text, const PanelHarness::Draw& draw) {
    ui.Click(field.GetCenter(), draw);
    ui.Type(text, draw);
}

ImRect LocateBeside(PanelHarness& ui, const ImRect& row, ImGuiID id, const PanelHarness::Draw& draw) {
    ImRect found = Inverted();
    const float y = row.GetCenter().y;
    for (float x = 0.0f; x < ImGui::GetIO().DisplaySize.x; x += kStep)
        if (HoveredAt(ui, {x, y}, draw) == id) found.Add(ImVec2(x, y));
    ui.MoveMouse({-1.0f, -1.0f});
    return found;
}
