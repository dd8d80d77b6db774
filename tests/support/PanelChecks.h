#pragma once
// Checks shared by the panel tests: a table of a panel's slider rows, each
// edited through Dear ImGui's input in the panel harness.
//
//   SinusDriver driver(...);
//   CheckSliderRows(ui, &driver, [&] { driver.DrawEditor(); }, {
//       {"Period1", FloatField(driver._Period[0]), 0.01f, 10.0f},
//       {"Count", IntField(driver._Count), 1, 4}});
//
// For each row: the widget is drawn; a click at the slider's right end sets
// the field to the range's upper end and one at its left end to the lower
// end; a value typed beyond either end (Ctrl+click, text, Enter) stays at that
// end. The field gets its value back after each row, so the panel keeps its
// layout for the next.
#include "support/PanelHarness.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

// A field of the object under test, read and written as a float.
struct PanelField {
    std::function<float()> get;
    std::function<void(float)> set;
};
PanelField FloatField(float& field);
PanelField IntField(int32_t& field);

struct SliderRow {
    const char* label;
    PanelField field;
    float min;
    float max;
};

void CheckSliderRows(PanelHarness& ui, const void* object, const PanelHarness::Draw& draw,
                     std::initializer_list<SliderRow> rows);

// Those of `labels` whose widgets (under PushID(object)) `draw` draws, in the given order.
std::vector<std::string> DrawnLabels(PanelHarness& ui, const void* object, const PanelHarness::Draw& draw,
                                     const std::vector<std::string>& labels);
