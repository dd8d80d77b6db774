/*
 * Draws the launcher's frames without a window and works them with a simulated mouse. The fixture
 * reads the choices from a line, and each frame drawn updates the choices and the composed line in
 * the shared state and adds to the count of starts. Tests find a widget by its ImGui ID, either
 * among the items hovered down a column or as a box to click, and then check that state.
 */
#include "nimbar/application/LauncherFrame.h"

#include "nimbar/application/AppSettings.h"
#include "nimbar/application/EditorTheme.h"
#include "support/PanelHarness.h"
#include "support/PanelIds.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>

namespace {

// The launcher's own window size, where scripts/press-start-demo clicks.
const ImVec2 kLauncherSize{500.0f, 256.0f};
// Where scripts/press-start-demo presses "START DEMO" in each layout.
const ImVec2 kPresetSizePress{89.0f, 217.0f};
// The custom size's layout also shows the two size fields, which puts the button 248 - 217 = 31
// pixels lower.
const ImVec2 kCustomSizePress{89.0f, 248.0f};

// The launcher's frames drawn headless, with its choices read from `line`.
class LauncherFrame : public testing::Test {
protected:
    // Members are built before this body runs, so the harness is in place when the theme is
    // applied.
    LauncherFrame() { ApplyEditorTheme(); }

    // Replaces the whole state, then draws one frame, because the composed line is empty until a
    // frame fills it. The count of starts is left as it is.
    void Open(const char* line) {
        state = {Launcher::ReadChoices(line), "-win", ""};
        ui.Frame(draw);
    }

    // The ID of `label` inside the launcher window, within the ID scope `scope` when one is given.
    ImGuiID Id(const char* label, const char* scope = nullptr) {
        // ImGui derives an ID from the window and the ID scopes around the label, so it is asked
        // for inside a window of the launcher's name, in a frame that draws nothing else.
        ImGuiID id = 0;
        ui.Frame([&] {
            ImGui::Begin(Launcher::kWindowName);
            if (scope) ImGui::PushID(scope);
            id = ImGui::GetID(label);
            if (scope) ImGui::PopID();
            ImGui::End();
        });
        return id;
    }

    // The items hovered walking down the column at x.
    std::set<ImGuiID> Column(float x) {
        // One frame is drawn for every second pixel row. Rows where nothing is hovered add the ID
        // 0, so callers look for the IDs they want and do not compare whole sets.
        std::set<ImGuiID> ids;
        for (float y = 0.0f; y < kLauncherSize.y; y += 2.0f) {
            ui.MoveMouse({x, y});
            ui.Frame(draw);
            ids.insert(ImGui::GetCurrentContext()->HoveredId);
        }
        // Parks the mouse outside the window, so that later frames do not start with an item
        // hovered.
        ui.MoveMouse({-1.0f, -1.0f});
        return ids;
    }

    PanelHarness ui{PanelHarness::Headless, kLauncherSize};
    AppSettings settings;
    Launcher::FrameState state;
    int starts = 0;
    // State and settings are reached through the fixture at each call, so a test may change them
    // between two frames.
    PanelHarness::Draw draw = [this] { starts += Launcher::DrawFrame(state, settings, 500); };
};

} // namespace

TEST_F(LauncherFrame, ShowsItsLabelledWidgetsAndTheSizeFieldsOnlyForTheCustomSize) {
    const float indented = TreeColumn(1);
    struct Case {
        const char* line;
        bool custom;
    };
    for (const Case& c : {Case{"", false}, Case{" -size1000x700", true}}) {
        SCOPED_TRACE(c.line);
        Open(c.line);
        const std::set<ImGuiID> options = Column(indented);
        for (const char* label : {"Render Fullscreen", "Render VSync", "##Render Size", "(add black borders)"}) {
            SCOPED_TRACE(label);
            EXPECT_TRUE(options.count(Id(label)));
        }
        // Comparing the count with 1 or 0 checks both ways: the field is there for a custom size
        // and gone for a preset.
        EXPECT_EQ(options.count(Id("", "SizeX")), c.custom ? 1u : 0u);
        EXPECT_EQ(options.count(Id("", "SizeY")), c.custom ? 1u : 0u);
        EXPECT_TRUE(Column(TreeColumn(0)).count(Id(Launcher::kStartLabel)));
    }
}

TEST_F(LauncherFrame, AClickOnRenderFullscreenAddsWinToTheComposedLine) {
    Open("");
    EXPECT_EQ(state.composedLine, " -size1920x1080");
    const ImRect box = LocateInColumn(ui, Id("Render Fullscreen"), TreeColumn(1), draw);
    // An inverted box holds no point to click, so the test stops here instead of clicking at a
    // meaningless place.
    ASSERT_FALSE(box.IsInverted());
    ui.Click(box.GetCenter(), draw);
    EXPECT_FALSE(state.choices.fullScreen);
    EXPECT_EQ(state.composedLine, " -win -size1920x1080");
    EXPECT_EQ(starts, 0);
}

TEST_F(LauncherFrame, SizeYFollowsAForcedRatioAndIgnoresClicksUnderIt) {
    Open(" -size1000x700");
    const ImRect field = LocateInColumn(ui, Id("", "SizeY"), TreeColumn(1), draw);
    const ImRect plus = LocateBeside(ui, field, Id("+", "SizeY"), draw);
    ASSERT_FALSE(plus.IsInverted());
    ui.Click(plus.GetCenter(), draw);
    EXPECT_EQ(state.choices.customHeight, 701) << "a free ratio leaves SizeY to the viewer";
    EXPECT_EQ(state.composedLine, " -size1000x701");

    // 1000 x 3 / 4 = 750, which replaces the 701 clicked in above. The same click then has to
    // leave 750 and not make it 751.
    state.choices.ratioChoice = 4; // "Forced Ratio 4/3"
    ui.Frame(draw);
    EXPECT_EQ(state.choices.customHeight, 750);
    ui.Click(plus.GetCenter(), draw);
    EXPECT_EQ(state.choices.customHeight, 750);
    EXPECT_EQ(state.composedLine, " -size1000x750 -ratio4/3");
}

TEST_F(LauncherFrame, StartDemoEndsTheLoopAfterItsFrameWithTheLineComposed) {
    Open(" -nosync");
    ui.Activate(Id(Launcher::kStartLabel), draw);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(state.composedLine, " -size1920x1080 -nosync");
}

// scripts/press-start-demo clicks where the button lies in the layout the
// arguments give: each point presses it in its own layout only.
TEST_F(LauncherFrame, ThePressPointsOfTheHeadlessRunsLieOnStartDemoInTheirLayoutOnly) {
    struct Case {
        const char* line;
        ImVec2 press;
        int starts;
    };
    // 640x480 is a preset and 1000x700 is not, so each point is tried once in its own layout and
    // once in the other.
    for (const Case& c : {Case{" -win -size640x480", kPresetSizePress, 1}, Case{" -win -size640x480", kCustomSizePress, 0},
                          Case{" -win -size1000x700", kCustomSizePress, 1},
                          Case{" -win -size1000x700", kPresetSizePress, 0}}) {
        SCOPED_TRACE(std::string(c.line) + " at y " + std::to_string(c.press.y));
        // The count runs on through the fixture, so it is cleared for each case.
        starts = 0;
        Open(c.line);
        ui.Click(c.press, draw);
        EXPECT_EQ(starts, c.starts);
    }
}

TEST_F(LauncherFrame, DemoOptionsAreDrawnEachFrameWithTheProcessLineAndAddTheirText) {
    int calls = 0;
    settings.onDemoOptions = [&calls](const char* processCommandLine) {
        ++calls;
        // This is the process line that Open puts into the state, without a leading space, and not
        // the line the choices were read from.
        EXPECT_STREQ(processCommandLine, "-win");
        return std::string(" -demo");
    };
    Open(" -win");
    ui.Frame(draw);
    // One call comes from the frame inside Open and one from the frame above.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(state.composedLine, " -win -size1920x1080 -demo");
}
