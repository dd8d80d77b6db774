// The source boxes of the shader effects' file attributes, drawn headless,
// alone and in the attribute panel.
#include "nimbar/effects/shader/fxShader.h"
#include "nimbar/effects/shader/fxShader2d.h"

#include "nimbar/effects/framework/FxAttributePanel.h"
#include "effects/EffectClassChecks.h"
#include "support/PanelHarness.h"
#include "support/PanelIds.h"

#include <gtest/gtest.h>

#include <string>

using effect_checks::MakeEffect;

// The stage texts go straight into the program, so no shader file is read. Each box is drawn
// twice: one frame to learn its rectangle, then a click at its centre, after which ImGui's own
// text state tells what the box shows.
TEST(fxShader, EachStagesSourceBoxShowsThatStagesTextAtItsSize) {
    std::unique_ptr<fxBase> made = MakeEffect(R"({"Class": "fxShader2d"})");
    auto& fx = dynamic_cast<fxShader2d&>(*made);
    struct Stage {
        const char* attribute;
        int stage;
        std::string text;
    };
    const Stage stages[] = {{"Shaders/Vertex", SHADER_ID_Vertex, "SHADER_HEADER\n// the vertex stage\n"},
                            {"Shaders/Geometry", SHADER_ID_Geometry, "SHADER_HEADER\n// the geometry stage\n"},
                            {"Shaders/Fragment", SHADER_ID_Fragment, "SHADER_HEADER\n// the fragment stage\n"}};
    // The three texts are set before the first box is drawn and differ in their second line, so a
    // box that picks the wrong stage shows a wrong text instead of an empty one.
    for (const Stage& s : stages) fx.program.SetStageSource(s.stage, s.text.c_str(), s.attribute);

    PanelHarness ui(PanelHarness::Headless, {640.0f, 480.0f});
    for (const Stage& s : stages) {
        SCOPED_TRACE(s.attribute);
        const FxAttribute& attribute = *fx.classInfo->FindAttribute(s.attribute);
        ImRect box;
        // Shared by the plain frame and the click. The rectangle has to be taken right after the
        // editor is drawn, while the box is still the last item.
        auto draw = [&] {
            fx.DrawSourceEditor(attribute);
            box = PanelHarness::LastItemRect();
        };
        ui.Frame(draw);
        EXPECT_FLOAT_EQ(box.GetWidth(), 512.0f);
        EXPECT_FLOAT_EQ(box.GetHeight(), ImGui::GetTextLineHeight() * 16.0f);
        // Clicked into, the box becomes the active text field with a copy of the text it shows.
        ui.Click(box.GetCenter(), draw);
        // ImGui has this state only for the active text field, so a null here means that the click
        // did not reach the box.
        const ImGuiInputTextState* state = ImGui::GetInputTextState(ImGui::GetActiveID());
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(std::string(state->InitialTextA.Data), s.text);
        EXPECT_EQ(std::string(fx.program.GetStage(s.stage).source), s.text) << "read-only: the text stays";
    }
}

// An ImGui item moves the layout cursor on, so a cursor at the same place before and after the
// call shows that nothing was laid out.
TEST(fxShader, SourceBoxesDrawNothingWithoutAProgramOrForOtherAttributes) {
    std::unique_ptr<fxBase> plain = fxShader::CreateInstance(fxShader::DeclareAttributes()); // no program
    std::unique_ptr<fxBase> made = MakeEffect(R"({"Class": "fxShader2d"})");
    const auto& withProgram = dynamic_cast<const fxShader&>(*made);
    PanelHarness ui;
    struct Case {
        const fxShader* effect;
        const char* attribute;
    };
    // The first case has the right attribute but no program. The other two have a program but name
    // an attribute that is no shader stage.
    for (const Case& c : {Case{&dynamic_cast<const fxShader&>(*plain), "Shaders/Fragment"},
                          Case{&withProgram, "BlendMode"}, Case{&withProgram, "Textures/Tex0"}}) {
        SCOPED_TRACE(c.attribute);
        const FxAttribute& attribute = *c.effect->classInfo->FindAttribute(c.attribute);
        ImVec2 before, after;
        ui.Frame([&] {
            before = ImGui::GetCursorScreenPos();
            c.effect->DrawSourceEditor(attribute);
            after = ImGui::GetCursorScreenPos();
        });
        EXPECT_EQ(before.x, after.x);
        EXPECT_EQ(before.y, after.y);
    }
}

// In the attribute panel each file's field is followed by its stage's source box.
TEST(fxShader, TheAttributePanelShowsEachFilesSourceBoxBelowItsField) {
    std::unique_ptr<fxBase> made = MakeEffect(R"({"Class": "fxShader2d"})");
    auto& fx = dynamic_cast<fxShader2d&>(*made);
    // The file attributes belong to the record of the base class, while the effect points at that
    // of the 2D class, which declares none of its own. The loop climbs the parents and ends at
    // null if the name is not found.
    const FxClassInfo* record = fx.classInfo;
    while (record && record->className != fxShader::kClassName) record = record->parent;
    ASSERT_NE(record, nullptr);

    struct Stage {
        const char* attribute;
        const char* label;
        int stage;
    };
    const Stage stages[] = {{"Shaders/Vertex", "Vertex", SHADER_ID_Vertex},
                            {"Shaders/Geometry", "Geometry", SHADER_ID_Geometry},
                            {"Shaders/Fragment", "Fragment", SHADER_ID_Fragment}};
    for (const Stage& s : stages) fx.program.SetStageSource(s.stage, "SHADER_HEADER\n", s.attribute);
    PanelHarness ui(PanelHarness::Headless, {640.0f, 1200.0f});
    auto draw = [&] { DrawAttributePanel(fx, *record); };
    // Starts at the top of the window, so the first field has no box to lie below.
    float previousBox = 0.0f;
    for (const Stage& s : stages) {
        SCOPED_TRACE(s.attribute);
        EXPECT_EQ(record->FindAttribute(s.attribute)->editorWidget, &fxShader::DrawSourceEditorWidget);
        // The ids repeat the nesting in which the widgets are drawn: the field sits under the
        // effect and attribute name, the box two levels deeper under the effect again and the
        // stage number. A change to that nesting in the panel or the editor has to be made here
        // too.
        const ImRect field = ui.Locate(ScopedWidgetId(ui, {&fx, s.attribute}, s.label), draw);
        const ImRect box = ui.Locate(ScopedWidgetId(ui, {&fx, s.attribute, &fx, s.stage}, "##source"), draw);
        ASSERT_LE(field.Min.y, field.Max.y) << "the file's field is drawn";
        ASSERT_LE(box.Min.y, box.Max.y) << "and its source box";
        EXPECT_GT(box.Min.y, field.Max.y);
        EXPECT_GT(field.Min.y, previousBox) << "after the box of the file before";
        EXPECT_NEAR(box.GetHeight(), ImGui::GetTextLineHeight() * 16.0f, 2.0f);
        previousBox = box.Max.y;
    }
}
