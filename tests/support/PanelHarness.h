#pragma once
// A headless Dear ImGui context for tests of editing panels (DrawEditor) and
// other widgets: no window and no platform back end. The display has a fixed
// size, the font atlas is built, nothing is saved to an ini file, and every
// frame advances 1/60 s. Input is set by hand between frames.
//
//   PanelHarness ui;                                    // context current until destroyed
//   auto draw = [&] { driver.DrawEditor(); };
//   const ImRect period = ui.Locate(PanelHarness::WidgetId(&driver, "Period"), draw);
//   ui.Click({period.Max.x - 1, period.GetCenter().y}, draw);   // the slider's right end
//   ui.CtrlClick(period.GetCenter(), draw);             // type into the slider ...
//   ui.Type("1000", draw);                              // ... and Enter
//
// Each frame draws into one window covering the display: NewFrame, Begin,
// the callback, End, a recovery check that fails the test for every Begin,
// PushID or other stack the callback left open, Render. A widget's ID is its
// label's under PushID(object) in that window (WidgetId); where a widget lies
// is found by moving the mouse over the window two pixels a frame and reading
// which item Dear ImGui reports hovered.
//
// With PanelHarness::WithGl (GL test programs and tools) the OpenGL 3 renderer
// back end is set up too, and DrawWithGl draws the last frame into the bound
// framebuffer; the back end restores the GL state it touches.
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <map>

class PanelHarness {
public:
    enum Renderer { Headless, WithGl };
    using Draw = std::function<void()>;

    explicit PanelHarness(Renderer renderer = Headless, ImVec2 displaySize = {480.0f, 640.0f});
    ~PanelHarness();
    PanelHarness(const PanelHarness&) = delete;
    PanelHarness& operator=(const PanelHarness&) = delete;

    static constexpr const char* kWindowName = "Panel";

    // One frame of `draw` inside the panel window (see above).
    void Frame(const Draw& draw);

    // The ID of the widget `label` drawn under PushID(object) in the panel window.
    ImGuiID WidgetId(const void* object, const char* label);
    // Every widget a column of the window at x crosses (all rows start at the
    // window's left padding), with its full rectangle. Costs a frame per 2 px.
    std::map<ImGuiID, ImRect> MapWidgets(const Draw& draw);
    // The rectangle of one widget; an inverted (empty) one when it is not drawn.
    ImRect Locate(ImGuiID id, const Draw& draw);

    // Mouse and keyboard input for the next frames.
    void MoveMouse(ImVec2 position);
    void SetMouseDown(bool down);
    // Three frames of `draw`: the mouse moves to `position`, presses, releases.
    // A button under it reports its click in the third frame.
    void Click(ImVec2 position, const Draw& draw);
    // The same with Ctrl held: a slider turns into a text field.
    void CtrlClick(ImVec2 position, const Draw& draw);
    // Types `text` into the active text field, a character a frame, then Enter.
    void Type(const char* text, const Draw& draw);
    // Activates the item `id` as keyboard navigation would (a button presses).
    void Activate(ImGuiID id, const Draw& draw);
    // Opens the combo at `combo` and clicks the `index`th entry of its list.
    void PickComboItem(const ImRect& combo, int index, const Draw& draw);

    // The rectangle of the widget submitted last (inside a draw callback).
    static ImRect LastItemRect();

    ImDrawData* GetDrawData() const;
    // WithGl only: draws the last frame into the bound framebuffer.
    void DrawWithGl();

private:
    void PressKey(int key, const Draw& draw);
    // The item Dear ImGui found under the mouse in the last frame; 0 for none.
    static ImGuiID HoveredId();

    ImGuiContext* context = nullptr;
    Renderer renderer;
};
