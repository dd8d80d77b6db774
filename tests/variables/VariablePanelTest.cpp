// The variables' panels and the two pickers, drawn headless in the panel harness.
#include "nimbar/variables/SeedManager.h"
#include "nimbar/variables/VariableColor.h"
#include "nimbar/variables/VariableFloat.h"
#include "nimbar/variables/VariableManager.h"
#include "nimbar/variables/VariableTexture3d.h"
#include "support/PanelChecks.h"
#include "support/PanelIds.h"
#include "support/VariableTestSupport.h"

#include <imgui.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// One end of the slider, clicked: the value it gives.
float ClickEnd(PanelHarness& ui, const ImRect& slider, const PanelHarness::Draw& draw, float& field, bool right) {
    // An inverted rectangle stands for a widget that was not drawn. The click lands on the left or
    // right edge at half height, which gives the slider's minimum or maximum. The field is a
    // reference read after the click, so the result is what the editor wrote.
    EXPECT_FALSE(slider.IsInverted()) << "the slider is drawn";
    ui.Click({right ? slider.Max.x : slider.Min.x, slider.GetCenter().y}, draw);
    return field;
}

} // namespace

TEST(VariableFloatPanel, ASliderPerElementEditsItWithinZeroToOneAndRaisesDriversDirty) {
    FreshVariableLists lists;
    PanelHarness ui;
    VariableFloat v("Mesh_Var", "warp_centerx|warp_length");
    auto draw = [&] { v.DrawEditor(); };
    CheckSliderRows(ui, &v, draw,
                    {{"[00] warp_centerx", FloatField(v.values[0]), 0.0f, 1.0f},
                     {"[01] warp_length", FloatField(v.values[1]), 0.0f, 1.0f}});
    EXPECT_TRUE(driversDirty);

    // The flag stays raised until someone lowers it, so it is cleared by hand before the frames
    // without input.
    driversDirty = false;
    for (int i = 0; i < 3; ++i) ui.Frame(draw);
    EXPECT_FALSE(driversDirty) << "drawing alone changes nothing";
}

TEST(VariableColorPanel, HsvSlidersEditTheColourWithinZeroToOneAndRaiseDriversDirty) {
    FreshVariableLists lists;
    PanelHarness ui;
    VariableColor v("Abstract_Col", "fog|lines");
    auto draw = [&] { v.DrawEditor(); };
    // The last number in the path is the HSV component: 0 is hue, 2 is value. The value slider is
    // looked for beside the hue slider of the same row.
    const ImRect hue = ui.Locate(ScopedWidgetId(ui, {&v, "lines", 0}, ""), draw);
    const ImRect value = LocateBeside(ui, hue, ScopedWidgetId(ui, {&v, "lines", 2}, ""), draw);

    // Hue 0, saturation 1, value 1: red.
    EXPECT_EQ(ClickEnd(ui, hue, draw, v.GetHsv(1)[0], false), 0.0f);
    // Only the hue was clicked, so the saturation and value of 1 were already held in the HSV
    // copy, although an untouched element reads as black.
    EXPECT_EQ(v.GetTriple(1), (std::array<float, 3>{1, 0, 0}));
    EXPECT_TRUE(driversDirty);
    EXPECT_EQ(v.GetTriple(0), (std::array<float, 3>{0, 0, 0})) << "the other element stays";

    driversDirty = false;
    EXPECT_EQ(ClickEnd(ui, value, draw, v.GetHsv(1)[2], false), 0.0f); // value 0: black
    EXPECT_EQ(v.GetTriple(1), (std::array<float, 3>{0, 0, 0}));
    EXPECT_TRUE(driversDirty);
    EXPECT_EQ(ClickEnd(ui, value, draw, v.GetHsv(1)[2], true), 1.0f);

    // A Ctrl-click turns an ImGui slider into a text field, and ImGui by itself accepts typed
    // numbers outside the slider's range. The 7 must therefore be clamped to 1.
    ui.CtrlClick(hue.GetCenter(), draw);
    ui.Type("7", draw);
    EXPECT_EQ(v.GetHsv(1)[0], 1.0f) << "typed beyond the range";
}

TEST(VariableTexture3dPanel, ShowsItsSizeAndEditsAndResetsThePlacementRows) {
    PanelHarness ui;
    VariableTexture3d v("Noise3d_Buf");
    auto draw = [&] { v.DrawEditor(); };
    const ImRect uvX = ui.Locate(ScopedWidgetId(ui, {&v, "UV", 0}, ""), draw);
    const ImRect matX = ui.Locate(ScopedWidgetId(ui, {&v, "MAT", 0}, ""), draw);
    EXPECT_EQ(ClickEnd(ui, uvX, draw, v.texture.uv.x, true), 4.0f);
    EXPECT_EQ(ClickEnd(ui, uvX, draw, v.texture.uv.x, false), -4.0f);
    // All four components leave 1, so the comparison below shows that the button resets the whole
    // row and not just x.
    v.texture.mat = glm::vec4(2.0f);
    // ImGui hides what follows ## but hashes it into the id, so the buttons labelled 1 in the UV
    // and MAT rows stay distinct.
    ui.Activate(ui.WidgetId(&v, "1##MAT"), draw);
    EXPECT_EQ(v.texture.mat, glm::vec4(1.0f));
    EXPECT_EQ(v.texture.uv.x, -4.0f) << "each row resets alone";
    EXPECT_EQ(ClickEnd(ui, matX, draw, v.texture.mat.x, true), 4.0f);
}

TEST(VariableManagerPicker, ListsFloatValuedVariablesAndPicksAnElement) {
    FreshVariableLists lists;
    PanelHarness ui;
    VariableItem* mesh = VariableManager::Add(std::make_unique<VariableFloat>("Mesh_Var", "a|b|c"));
    VariableItem* colours = VariableManager::Add(std::make_unique<VariableColor>("Abstract_Col", "fog"));
    VariableItem* noise = VariableManager::Add(std::make_unique<VariableTexture3d>("Noise3d_Buf"));
    VariableItem* selected = nullptr;
    int32_t element = -1;
    bool picked = false;
    // Its address serves as the id scope pushed around the picker, which lets the test compute the
    // same widget ids from outside.
    int tag = 0;
    auto draw = [&] {
        ImGui::PushID(&tag);
        // Gathered with |= over the frames drawn, so a true from one frame is not lost to a false
        // from the next.
        picked |= VariableManager::DrawPicker("Variable Selection", selected, element);
        ImGui::PopID();
    };
    // A variable's node is identified by its address and looked for at the first tree level. If it
    // is not drawn, the rectangle comes back inverted.
    const auto node = [&](const VariableItem* v) {
        return LocateInColumn(ui, ScopedWidgetId(ui, {&tag, "Variable Selection"}, v), TreeColumn(1), draw);
    };
    EXPECT_FALSE(node(colours).IsInverted());
    EXPECT_TRUE(node(noise).IsInverted()) << "texture variables hold no floats";
    const ImRect meshNode = node(mesh);
    ASSERT_FALSE(meshNode.IsInverted());

    ui.Click(meshNode.GetCenter(), draw); // opens the node
    // The element's id lies below its node: the variable's address, then the element index, 1 for
    // b. It can be found only after the click above has opened the node.
    const ImGuiID elementB = ScopedWidgetId(ui, {&tag, "Variable Selection", mesh, 1}, "b");
    const ImRect b = LocateInColumn(ui, elementB, TreeColumn(2), draw);
    ASSERT_FALSE(b.IsInverted()) << "the open node lists the elements";
    // Cleared after opening the node, so a true below comes from the click on the element.
    picked = false;
    ui.Click(b.GetCenter(), draw);
    EXPECT_TRUE(picked);
    EXPECT_EQ(selected, mesh);
    EXPECT_EQ(element, 1);
}

// Unlike the variables' picker, which answers an element index, this one answers a component
// index, so picking element 1 of a colour gives 3.
TEST(SeedManagerPicker, ListsTheSeedsAndPicksAComponent) {
    FreshVariableLists lists;
    PanelHarness ui;
    VariableColor mood("Mood", "calm|wild");
    auto made = std::make_unique<Seed>();
    // The seed only points at the variable, which stays with the test.
    made->variable = &mood;
    Seed* seed = SeedManager::Add(std::move(made));
    Seed* selected = nullptr;
    int32_t component = -1;
    int tag = 0;
    auto draw = [&] {
        ImGui::PushID(&tag);
        SeedManager::DrawPicker("Seed Selection", selected, component);
        ImGui::PopID();
    };
    const ImGuiID nodeId = ScopedWidgetId(ui, {&tag, "Seed Selection"}, static_cast<const void*>(seed));
    const ImRect node = LocateInColumn(ui, nodeId, TreeColumn(1), draw);
    ASSERT_FALSE(node.IsInverted());
    ui.Click(node.GetCenter(), draw);
    const ImRect wild = LocateInColumn(ui, ScopedWidgetId(ui, {&tag, "Seed Selection", seed, 1}, "wild"), TreeColumn(2), draw);
    ASSERT_FALSE(wild.IsInverted());
    ui.Click(wild.GetCenter(), draw);
    EXPECT_EQ(selected, seed);
    EXPECT_EQ(component, 3) << "element 1 of three components each";
}
