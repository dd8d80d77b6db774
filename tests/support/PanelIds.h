#pragma once
// Finding widgets that the panel harness's left-column scan (MapWidgets)
// does not reach, for the panel tests: widgets inside nested ID scopes (the
// components of a SliderFloat3 or InputFloat2, tree nodes and the items under
// them), widgets indented by a tree, and widgets beside another on its line.
//
//   // the hue slider of element "fog": PushID(&colour), PushID("fog"), PushID(0), ""
//   ImGuiID hue = ScopedWidgetId(ui, {&colour, "fog", 0}, "");
//   ImRect node = LocateInColumn(ui, nodeId, TreeColumn(1), draw);   // one tree level in
//   ImRect value = LocateBeside(ui, tickField, valueId, draw);        // on the tick field's line
#include "support/PanelHarness.h"

#include <initializer_list>
#include <variant>

using IdScope = std::variant<const void*, const char*, int>;

// The ID of `label` drawn in the panel window inside `scopes`, outermost first.
ImGuiID ScopedWidgetId(PanelHarness& ui, std::initializer_list<IdScope> scopes, const char* label);
// The same for an item whose ID is an object's address (a tree node made with TreeNodeEx(ptr, ...)).
ImGuiID ScopedWidgetId(PanelHarness& ui, std::initializer_list<IdScope> scopes, const void* object);

// The x of a column through the items `depth` tree levels in.
float TreeColumn(int depth);
// The widget's rectangle, found by moving the mouse down the column at x and
// then across the line where it was hit; an inverted rectangle when it is not.
ImRect LocateInColumn(PanelHarness& ui, ImGuiID id, float x, const PanelHarness::Draw& draw);
// The same, moving across the line of `row` (another widget's rectangle).
ImRect LocateBeside(PanelHarness& ui, const ImRect& row, ImGuiID id, const PanelHarness::Draw& draw);
// Clicks into a text field that selects all on activation, types `text` and Enter.
void TypeIntoField(PanelHarness& ui, const ImRect& field, const char* text, const PanelHarness::Draw& draw);
