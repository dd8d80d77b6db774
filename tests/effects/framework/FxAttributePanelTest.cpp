/*
 * Clicks through the attribute panel of a small effect class and checks what reaches the effect.
 * The fixture's draw callback draws one class record; a test locates a widget by its ID, clicks
 * inside the rectangle found and then reads the effect's fields. The effect doubles as the
 * recorder: it logs edited names, notes which attribute its preview widget was drawn for and
 * counts runs of the button's action. A rectangle whose Min lies beyond its Max stands for a
 * widget that was not drawn, so existence is compared before positions are.
 */
#include "nimbar/effects/framework/FxAttributePanel.h"

#include "nimbar/effects/framework/FxClass.h"
#include "support/PanelHarness.h"
#include "support/PanelIds.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

const char* const kModes[] = {"Soft", "Hard", "Loud"};

// One attribute of the kinds the panel edits, one group, and a file with its
// own editor widget; what was edited and what the widget saw are recorded.
class fxPanelEdited : public FxClass<fxPanelEdited, fxBase> {
public:
    static constexpr const char* kClassName = "fxPanelEdited";
    explicit fxPanelEdited(FxClassInfo* info = DeclareAttributes()) : FxClass(info) {}

    static void DeclareOwnAttributes(FxClassInfo& info, const fxPanelEdited& sample) {
        using Type = FxAttributeType;
        info.AddAttribute(Type::Bool, "On", sample, &fxPanelEdited::on);
        info.AddAttribute(Type::Float, "Level", sample, &fxPanelEdited::level)->SetRange(0.0f, 2.0f);
        // The base of 10 shifts the stored value: items 0, 1 and 2 are kept as 10, 11 and 12.
        info.AddAttribute(Type::Enum, "Mode", sample, &fxPanelEdited::mode)->SetEnumTable(kModes, 3, 10);
        info.AddAttribute(Type::Button, "Reset", sample, &fxPanelEdited::reset);
        info.AddAttribute(Type::File, "Look/File", sample, &fxPanelEdited::file)->SetEditorWidget(&DrawPreview);
        info.AddAttribute(Type::Float, "Look/Gain", sample, &fxPanelEdited::gain);
    }

    // Names are appended in call order, so a missing, doubled or misplaced report shows up when
    // the list is compared.
    void OnAttributeEdited(FxAttribute& attribute) override { edited.push_back(attribute.fullName); }

    // The file's widget: a button standing for a preview, 300 x 40.
    static void DrawPreview(fxBase* effect, const FxAttribute& attribute) {
        auto* self = static_cast<fxPanelEdited*>(effect);
        // Overwritten on every draw; a test clears it first to learn whether the next frame drew
        // the widget.
        self->widgetSaw = attribute.fullName;
        ImGui::Button("##preview", {300.0f, 40.0f});
    }
    static void Reset(fxBase* effect) { ++static_cast<fxPanelEdited*>(effect)->resets; }

    bool on = false;
    float level = 0.5f;
    int32_t mode = 10; // "Soft": indices are stored plus 10
    FxButtonAction reset = &Reset;
    std::string file = "look.png";
    float gain = 1.0f;

    std::vector<std::string> edited;
    std::string widgetSaw;
    int resets = 0;
};

class FxAttributePanel : public testing::Test {
protected:
    // The effect's address and the attribute's full name scope the label, so equal labels under
    // different attributes stay apart. The preview button shares the scope of its file field.
    ImGuiID Id(const char* attribute, const char* label) { return ScopedWidgetId(ui, {&effect, attribute}, label); }
    ImRect Find(const char* attribute, const char* label) { return ui.Locate(Id(attribute, label), draw); }

    PanelHarness ui;
    fxPanelEdited effect;
    PanelHarness::Draw draw = [this] { DrawAttributePanel(effect, *effect.classInfo); };
};

} // namespace

TEST_F(FxAttributePanel, EditsGoIntoTheEffectAndAreReportedAsEdited) {
    ui.Click(Find("On", "On").GetCenter(), draw);
    EXPECT_TRUE(effect.on);

    const ImRect level = Find("Level", "Level");
    // Two pixels inside the left edge is close enough to reach 0; the field starts at 0.5, so an
    // ignored click would fail.
    ui.Click({level.Min.x + 2.0f, level.GetCenter().y}, draw);
    EXPECT_FLOAT_EQ(effect.level, 0.0f) << "the range's low end";

    ui.PickComboItem(Find("Mode", "Mode"), 2, draw);
    EXPECT_EQ(effect.mode, 12) << "item 2 plus the enum's base";

    EXPECT_EQ(effect.edited, (std::vector<std::string>{"On", "Level", "Mode"}));

    ui.Click(Find("Reset", "Reset").GetCenter(), draw);
    EXPECT_EQ(effect.resets, 1) << "a button runs its action";
    EXPECT_EQ(effect.reset, &fxPanelEdited::Reset);
    EXPECT_EQ(effect.edited.size(), 3u) << "and changes no value";
}

TEST_F(FxAttributePanel, AnAttributesEditorWidgetIsDrawnRightAfterItsField) {
    const ImRect file = Find("Look/File", "File");
    const ImRect preview = Find("Look/File", "##preview");
    const ImRect gain = Find("Look/Gain", "Gain");
    ASSERT_LE(file.Min.y, file.Max.y) << "the file's field is drawn";
    ASSERT_LE(preview.Min.y, preview.Max.y) << "the widget is drawn";
    EXPECT_NEAR(preview.GetWidth(), 300.0f, 2.0f); // found to two pixels
    EXPECT_GT(preview.Min.y, file.Max.y) << "below the field";
    EXPECT_GT(gain.Min.y, preview.Max.y) << "before the next attribute";
    EXPECT_EQ(effect.widgetSaw, "Look/File");
    EXPECT_EQ(effect.classInfo->FindAttribute("Look/Gain")->editorWidget, nullptr) << "none unless set";
    // Private copies of a record (per-instance attributes) keep it.
    EXPECT_EQ(effect.classInfo->FindAttribute("Look/File")->Clone()->editorWidget, &fxPanelEdited::DrawPreview);
}

TEST_F(FxAttributePanel, AGroupsAttributesSitUnderItsCollapsingHeader) {
    // A group is no attribute, so its header is scoped by the effect alone.
    const ImRect header = ui.Locate(ScopedWidgetId(ui, {&effect}, "Look"), draw);
    const ImRect file = Find("Look/File", "File");
    EXPECT_GT(file.Min.y, header.Max.y);
    EXPECT_LE(Find("Level", "Level").Max.y, header.Min.y) << "ungrouped attributes above it";

    ui.Click(header.GetCenter(), draw); // closes it
    const ImRect hidden = Find("Look/File", "File");
    EXPECT_GT(hidden.Min.y, hidden.Max.y) << "closed: not drawn";
    // Earlier frames have filled this in; after clearing it, one more frame with the group closed
    // must leave it empty.
    effect.widgetSaw.clear();
    ui.Frame(draw);
    EXPECT_EQ(effect.widgetSaw, "") << "nor its widget";
    EXPECT_LE(Find("Mode", "Mode").Min.y, Find("Mode", "Mode").Max.y) << "the rest stays";
}

TEST_F(FxAttributePanel, TheWholePanelDrawsEveryRecordOfTheChainTheRootsFirst) {
    // Called without a record, the panel covers the parents' records too, unlike the fixture's
    // callback, which names one.
    PanelHarness::Draw whole = [this] { DrawAttributePanel(effect); };
    const ImRect reInit = ui.Locate(Id("ReInit", "ReInit"), whole); // the root record's, ungrouped
    const ImRect on = ui.Locate(Id("On", "On"), whole);
    ASSERT_LE(reInit.Min.y, reInit.Max.y);
    ASSERT_LE(on.Min.y, on.Max.y);
    EXPECT_LT(reInit.Max.y, on.Min.y);
}
