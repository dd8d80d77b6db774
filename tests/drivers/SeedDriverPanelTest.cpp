// The panels of SeedDriverKeyframe and SeedDriverRange.
#include "nimbar/drivers/SeedDriverKeyframe.h"
#include "nimbar/drivers/SeedDriverRange.h"

#include "nimbar/variables/VariableFloat.h"
#include "support/DriverTestEffect.h"
#include "support/PanelChecks.h"
#include "support/PanelIds.h"
#include "support/VariableTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A seed "Mood" with calm 0.25 and wild 0.75.
struct MoodSeed {
    // The seed refers to `mood` by address, while the manager takes over the Seed object and hands
    // back a plain pointer that this fixture does not own.
    MoodSeed() {
        mood.values[0] = 0.25f;
        mood.values[1] = 0.75f;
        auto made = std::make_unique<Seed>();
        made->variable = &mood;
        seed = SeedManager::Add(std::move(made));
    }
    // Declared first, so it is built before `mood` and destroyed after it.
    FreshVariableLists lists;
    VariableFloat mood{"Mood", "calm|wild"};
    Seed* seed = nullptr;
};

// Types a new remap pair (the two fields of `label`) and picks the seed
// component `element` of "Mood" with the picker.
void EditRemapAndPick(PanelHarness& ui, const void* driver, const char* label, const PanelHarness::Draw& draw,
                      Seed* seed, int element, const char* elementName) {
    // The remap fields come first, then the tree: the seed's node is clicked open before its
    // component is looked for. Each widget is located again by id just before its use.
    const ImRect low = ui.Locate(ScopedWidgetId(ui, {driver, label, 0}, ""), draw);
    TypeIntoField(ui, low, "0.5", draw);
    TypeIntoField(ui, LocateBeside(ui, low, ScopedWidgetId(ui, {driver, label, 1}, ""), draw), "2", draw);
    const ImGuiID nodeId = ScopedWidgetId(ui, {driver, "Seed Selection"}, static_cast<const void*>(seed));
    const ImRect node = LocateInColumn(ui, nodeId, TreeColumn(1), draw);
    // In a helper, a failed ASSERT only returns from the helper, so the calling test carries on
    // with its own checks.
    ASSERT_FALSE(node.IsInverted());
    ui.Click(node.GetCenter(), draw);
    const ImGuiID itemId = ScopedWidgetId(ui, {driver, "Seed Selection", seed, element}, elementName);
    const ImRect item = LocateInColumn(ui, itemId, TreeColumn(2), draw);
    ASSERT_FALSE(item.IsInverted());
    ui.Click(item.GetCenter(), draw);
}

} // namespace

TEST(SeedDriverRangePanel, EditsTheRangeAndPicksTheSeed) {
    MoodSeed mood;
    PanelHarness ui;
    fxDriven effect;
    SeedDriverRange driver(&effect, effect.Attribute("Value"));
    auto draw = [&] { driver.DrawEditor(); };
    // Component 1 is "wild" at 0.75, and the typed pair becomes the range in which the driver
    // gives 1.
    EditRemapAndPick(ui, &driver, "True in range ", draw, mood.seed, 1, "wild");
    EXPECT_EQ(driver.seed._fRemap[0], 0.5f);
    EXPECT_EQ(driver.seed._fRemap[1], 2.0f);
    EXPECT_EQ(driver.seed.seed, mood.seed);
    EXPECT_EQ(driver.seed._iIndex, 1);
    EXPECT_EQ(driver.seed._sSeedName, "Mood.wild");
    EXPECT_EQ(EvaluateAt(driver, 0.0f), 1.0f); // 0.75 in [0.5, 2)
}

TEST(SeedDriverKeyframePanel, EditsTheRemapPicksTheSeedAndShowsTheKeyFrameRows) {
    MoodSeed mood;
    PanelHarness ui;
    fxDriven effect;
    SeedDriverKeyframe driver(&effect, effect.Attribute("Value"));
    auto draw = [&] { driver.DrawEditor(); };
    // The keyframe rows must already be there before a seed is picked.
    EXPECT_EQ(DrawnLabels(ui, &driver, draw, {"Interpolation", "###CreateKey"}),
              (std::vector<std::string>{"Interpolation", "###CreateKey"}));
    EditRemapAndPick(ui, &driver, "Seed Remap ", draw, mood.seed, 0, "calm");
    EXPECT_EQ(driver.seed._iIndex, 0);
    EXPECT_EQ(driver.seed._sSeedName, "Mood.calm");
    // Here the typed pair is an output range: "calm" at 0.25 maps to 0.5 + (2 - 0.5) x 0.25 =
    // 0.875.
    EXPECT_FLOAT_EQ(EvaluateAt(driver, 0.0f), 0.5f + 1.5f * 0.25f);
}
