/*
 * Drives a panel's sliders through simulated input and compares the bound fields with the ends of
 * their ranges. Both checks first scan the panel with MapWidgets, then look each label up by the
 * ID that WidgetId computes. The object passed must be the pointer the panel itself pushes, or its
 * labels are not found.
 */
#include "support/PanelChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

// Ctrl+click on the slider, then `text` and Enter.
void TypeInto(PanelHarness& ui, const ImRect& slider, const char* text, const PanelHarness::Draw& draw) {
    ui.CtrlClick(slider.GetCenter(), draw);
    ui.Type(text, draw);
}

} // namespace

PanelField FloatField(float& field) {
    // Both closures hold a reference, so the field must outlive the PanelField.
    return {[&field] { return field; }, [&field](float v) { field = v; }};
}

PanelField IntField(int32_t& field) {
    // lround goes to the nearest integer: 2.6 is stored as 3, where a plain cast would give 2.
    return {[&field] { return static_cast<float>(field); },
            [&field](float v) { field = static_cast<int32_t>(std::lround(v)); }};
}

void CheckSliderRows(PanelHarness& ui, const void* object, const PanelHarness::Draw& draw,
                     std::initializer_list<SliderRow> rows) {
    const std::map<ImGuiID, ImRect> widgets = ui.MapWidgets(draw);
    for (const SliderRow& row : rows) {
        SCOPED_TRACE(row.label);
        const auto found = widgets.find(ui.WidgetId(object, row.label));
        // ASSERT returns from the function, so a missing widget also skips the rows after it.
        ASSERT_NE(found, widgets.end()) << "no widget labelled " << row.label;
        const ImRect& slider = found->second;
        const float before = row.field.get();

        // The rectangle's edges are the outermost points where the scan found the widget hovered,
        // so a click on them still hits it.
        ui.Click({slider.Max.x, slider.GetCenter().y}, draw);
        EXPECT_FLOAT_EQ(row.field.get(), row.max) << "click at the right end";
        ui.Click({slider.Min.x, slider.GetCenter().y}, draw);
        EXPECT_FLOAT_EQ(row.field.get(), row.min) << "click at the left end";
        TypeInto(ui, slider, "99999", draw);
        EXPECT_FLOAT_EQ(row.field.get(), row.max) << "typed above the range";
        TypeInto(ui, slider, "-99999", draw);
        EXPECT_FLOAT_EQ(row.field.get(), row.min) << "typed below the range";

        // The rectangles were measured once, before the loop, so the layout has to be back in
        // place before the next row is clicked.
        row.field.set(before);
        ui.Frame(draw);
    }
}

std::vector<std::string> DrawnLabels(PanelHarness& ui, const void* object, const PanelHarness::Draw& draw,
                                     const std::vector<std::string>& labels) {
    const std::map<ImGuiID, ImRect> widgets = ui.MapWidgets(draw);
    std::vector<std::string> drawn;
    for (const std::string& label : labels)
        if (widgets.count(ui.WidgetId(object, label.c_str()))) drawn.push_back(label);
    return drawn;
}
