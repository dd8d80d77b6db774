#pragma once
// A drawing surface that belongs to one render buffer and turns what effects
// put into it during a frame into pixels of that buffer. Every display kind
// derives from it; a render buffer creates its displays with CreateDisplay
// (DisplayFactory.h), renders them when it stops being current and deletes
// them with itself.
//
//   std::unique_ptr<DisplayBase> display = CreateDisplay(DisplayKind_Vector);
//   display->Create("Default", 1920, 1080, nullptr);   // name gets the kind's suffix
//   ... effects append ...   display->Render(nullptr, false);
//
// Failures go through ReportError: "[<display name>] <message>" is logged
// and kept as the error text, and the operation returns false.
#include "nimbar/core/Log.h"
#include "nimbar/render/buffer/RenderBufferDisplay.h"

#include <string>

class DisplayParams;
class DisplaySetup;

// The index of a display slot in a render buffer.
enum DisplayKind : int {
    DisplayKind_Vector = 0,    // VectorDisplay
    DisplayKind_Fluid = 1,     // FluidDisplay
    DisplayKind_Particles = 2, // no class: a request creates nothing
    DisplayKind_Count = 3
};

class DisplayBase : public RenderBufferDisplay {
public:
    ~DisplayBase() override = default;

    // Fails on an empty name or a side of 0 or less; otherwise releases a
    // created display first, then stores the name and size.
    bool Create(const std::string& name, int width, int height, const DisplaySetup* setup) override;
    virtual bool Resize(int width, int height);
    // Back to the not-created state: size 0, no name.
    virtual void Release();
    void Render(const DisplayParams* params, bool noClear) override = 0;
    virtual DisplayParams& GetParams() = 0;

    const std::string& GetErrorText() const { return errorText; }
    const std::string& GetName() const { return name; }
    int GetKind() const { return kind; }
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }

protected:
    explicit DisplayBase(int kind_) : kind(kind_) {}
    // Logs and keeps "[name] message"; always false. Nothing for an empty message.
    bool ReportError(const char* format, ...) NIMBAR_PRINTF(2, 3);

    std::string errorText;
    std::string name;
    int kind = DisplayKind_Vector;
    int width = 0;
    int height = 0;
};
