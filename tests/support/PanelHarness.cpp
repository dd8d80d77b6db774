/*
 * Hosts a panel in one window that fills the display, and finds and operates its widgets by
 * simulated input. Input is written into Dear ImGui's IO state and takes effect at the NewFrame of
 * the next Frame call, so a gesture is a sequence of frames, each running the draw callback again.
 * Widget positions are found by moving the mouse over the panel and reading HoveredId, and
 * WidgetId turns a label into the ID to look for.
 */
#include "support/PanelHarness.h"

#include "platform/UiBackend.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

constexpr float kFrameStep = 1.0f / 60.0f;
// A smaller step finds edges more closely but costs more frames; a widget thinner than the step
// can be missed.
constexpr float kScanStep = 2.0f; // pixels the mouse moves per frame while locating widgets

// Dear ImGui reports each stack a frame left open (and closes it); every
// report is a fault of the panel under test.
void FailOnRecovery(void*, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    ADD_FAILURE() << "Dear ImGui had to recover: " << text;
}

void Extend(std::map<ImGuiID, ImRect>& rects, ImGuiID id, ImVec2 point) {
    // A new entry starts as a rectangle of zero size at the point, and later points stretch it:
    // (10, 4) then (10, 8) spans 4 to 8 in y.
    auto [at, inserted] = rects.try_emplace(id, point, point);
    if (!inserted) at->second.Add(point);
}

} // namespace

PanelHarness::PanelHarness(Renderer renderer_, ImVec2 displaySize) : renderer(renderer_) {
    context = ImGui::CreateContext();
    ImGui::SetCurrentContext(context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // tests leave no files behind
    io.LogFilename = nullptr;
    io.DisplaySize = displaySize;
    io.DeltaTime = kFrameStep;
    // Keys are addressed by their Dear ImGui names directly.
    for (int key = 0; key < ImGuiKey_COUNT; ++key) io.KeyMap[key] = key;
    if (renderer == WithGl) {
        platform::InitUiRenderer();
    } else {
        // NewFrame needs a built atlas; without a renderer nobody uploads it.
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    }
}

PanelHarness::~PanelHarness() {
    ImGui::SetCurrentContext(context);
    if (renderer == WithGl) platform::ShutdownUiRenderer();
    ImGui::DestroyContext(context);
}

void PanelHarness::Frame(const Draw& draw) {
    ImGui::SetCurrentContext(context);
    if (renderer == WithGl) platform::NewUiRendererFrame();
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = kFrameStep;
    ImGui::NewFrame();
    ImGui::SetNextWindowPos({0.0f, 0.0f});
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::Begin(kWindowName, nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
    draw();
    ImGui::End();
    // Has to come before Render, which ends the frame and would assert on stacks still open.
    ImGui::ErrorCheckEndFrameRecover(FailOnRecovery);
    ImGui::Render();
}

// An ID is a hash that depends on the ID stack, so it is taken inside the same window and under
// the same PushID as the panel's widgets. The frame run for this does not draw the panel.
ImGuiID PanelHarness::WidgetId(const void* object, const char* label) {
    ImGuiID id = 0;
    Frame([&] {
        ImGui::PushID(object);
        id = ImGui::GetID(label);
        ImGui::PopID();
    });
    return id;
}

// Works in two passes. The first walks down a column just inside the left padding and notes the
// height range of each widget it meets; the second walks across the middle of each range to find
// the width. A widget that does not reach that column, such as a second one on the same line, is
// not in the result. On an 800 x 600 display this takes 300 frames plus 400 for each widget found.
std::map<ImGuiID, ImRect> PanelHarness::MapWidgets(const Draw& draw) {
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    const float column = ImGui::GetStyle().WindowPadding.x + kScanStep;
    std::map<ImGuiID, ImRect> rows;
    for (float y = 0.0f; y < size.y; y += kScanStep) {
        MoveMouse({column, y});
        Frame(draw);
        if (const ImGuiID id = HoveredId()) Extend(rows, id, {column, y});
    }
    std::map<ImGuiID, ImRect> rects;
    for (const auto& [id, row] : rows) {
        const float y = row.GetCenter().y;
        for (float x = 0.0f; x < size.x; x += kScanStep) {
            MoveMouse({x, y});
            Frame(draw);
            if (HoveredId() == id) Extend(rects, id, {x, y});
        }
        // The second pass stays on one y, so its rectangle is flat: hits at y 20 to 38 put the
        // walk at 29, and adding the row brings back 20 to 38.
        rects[id].Add(row); // keeps the rows' full height
    }
    // Parks the mouse outside the display, so the next frame hovers nothing.
    MoveMouse({-1.0f, -1.0f});
    return rects;
}

ImRect PanelHarness::Locate(ImGuiID id, const Draw& draw) {
    const std::map<ImGuiID, ImRect> rects = MapWidgets(draw);
    const auto found = rects.find(id);
    // An unknown ID gives an inverted rectangle, with Min above Max, which contains no point.
    return found != rects.end() ? found->second : ImRect(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
}

void PanelHarness::MoveMouse(ImVec2 position) { ImGui::GetIO().MousePos = position; }

void PanelHarness::SetMouseDown(bool down) { ImGui::GetIO().MouseDown[0] = down; }

void PanelHarness::Click(ImVec2 position, const Draw& draw) {
    MoveMouse(position);
    SetMouseDown(false);
    Frame(draw); // hover first: Dear ImGui takes a press only on a hovered item
    SetMouseDown(true);
    Frame(draw);
    SetMouseDown(false);
    Frame(draw);
}

void PanelHarness::CtrlClick(ImVec2 position, const Draw& draw) {
    ImGuiIO& io = ImGui::GetIO();
    // Ctrl stays down for all three frames of the click, so it is held in the frame of the press,
    // where a slider decides to become a text field.
    io.KeyCtrl = true;
    Click(position, draw);
    io.KeyCtrl = false; // typed characters are ignored while Ctrl is held
}

void PanelHarness::Type(const char* text, const Draw& draw) {
    for (const char* c = text; *c; ++c) {
        // The cast keeps a byte above 127 from turning negative where char is signed. A text field
        // must already be active to receive the characters.
        ImGui::GetIO().AddInputCharacter(static_cast<unsigned char>(*c));
        Frame(draw);
    }
    PressKey(ImGuiKey_Enter, draw);
}

void PanelHarness::PressKey(int key, const Draw& draw) {
    ImGuiIO& io = ImGui::GetIO();
    // The key indexes KeysDown directly, which relies on the one-to-one KeyMap set in the
    // constructor. One frame down and one frame up make a complete press, so the same key can be
    // pressed again.
    io.KeysDown[key] = true;
    Frame(draw);
    io.KeysDown[key] = false;
    Frame(draw);
}

void PanelHarness::Activate(ImGuiID id, const Draw& draw) {
    Frame([&] {
        draw();
        // The request is made during one frame and acted on when the widget is submitted in the
        // next, hence the further frames.
        ImGui::ActivateItem(id);
    });
    Frame(draw);
    Frame(draw);
}

void PanelHarness::PickComboItem(const ImRect& combo, int index, const Draw& draw) {
    Click(combo.GetCenter(), draw);
    // The list opens under the combo, one entry per row: the entries are the
    // items hovered in turn walking down from its bottom edge.
    const float x = combo.Min.x + ImGui::GetStyle().FramePadding.x;
    std::vector<ImVec2> entries;
    ImGuiID last = 0;
    for (float y = combo.Max.y + kScanStep; y < ImGui::GetIO().DisplaySize.y && static_cast<int>(entries.size()) <= index;
         y += kScanStep) {
        MoveMouse({x, y});
        Frame(draw);
        const ImGuiID id = HoveredId();
        // A change of hovered ID marks a new entry, so an entry several steps tall counts once.
        // The stored point lies one step further down, off the entry's upper edge. For index 2 the
        // walk stops once the third entry is found.
        if (id != 0 && id != last) entries.push_back({x, y + kScanStep});
        last = id;
    }
    // A list that is too short fails the test and returns here, before the entry lookup below
    // could run past the end.
    ASSERT_GT(static_cast<int>(entries.size()), index) << "the list has no entry " << index;
    Click(entries[static_cast<size_t>(index)], draw);
}

ImGuiID PanelHarness::HoveredId() { return ImGui::GetCurrentContext()->HoveredId; }

ImRect PanelHarness::LastItemRect() { return {ImGui::GetItemRectMin(), ImGui::GetItemRectMax()}; }

ImDrawData* PanelHarness::GetDrawData() const { return ImGui::GetDrawData(); }

void PanelHarness::DrawWithGl() {
    // Draws what the last Frame rendered; without the GL renderer the call does nothing.
    if (renderer == WithGl) platform::RenderUiDrawData(ImGui::GetDrawData());
}
