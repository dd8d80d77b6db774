#pragma once
// The named editing panels panel_shot can draw: one row per class (or list)
// with a panel, each made with sample content so every row it has shows.
//
//   RegisterSampleLists();                           // the variables and seeds pickers list
//   const NamedPanel* row = FindPanel("SinusDriver");
//   std::unique_ptr<PanelSubject> subject = row->make();
//   ... in a Dear ImGui window, each frame: subject->Draw();
//   subject.reset();
//   ClearSampleLists();                              // while the GL context exists
//
// A new panel is one more row of the table in PanelTable.cpp.
#include <memory>
#include <span>

// What one panel edits, alive as long as the object; Draw submits its widgets.
class PanelSubject {
public:
    virtual ~PanelSubject() = default;
    virtual void Draw() = 0;
};

struct NamedPanel {
    static constexpr int kDefaultHeight = 640;

    const char* name;
    std::unique_ptr<PanelSubject> (*make)();
    int height = kDefaultHeight; // of the picture, in pixels; 480 wide
};

std::span<const NamedPanel> GetPanelTable();
// The row named `name`; null when none is.
const NamedPanel* FindPanel(const char* name);

// Sample variables (floats, colours, a framebuffer and a 3D texture) and a
// seed, for the panels that list or resolve them. Needs the GL context.
void RegisterSampleLists();
void ClearSampleLists();
