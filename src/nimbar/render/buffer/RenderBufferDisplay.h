#pragma once
// What a render buffer needs of the displays it owns. The display classes
// (vector/DisplayBase and its kinds) are a higher layer than render buffers:
// a buffer reaches them only through this interface, and the layer that owns
// them hands its factory down at start-up.
//
//   RenderBuffer::SetDisplayClasses({&MakeDisplay, &IsSetupEnabled});  // start-up
//   buffer.GetDisplay(DisplayKind_Vector, true);   // created on first access
//
// Without display classes no buffer gets a display.
#include <memory>
#include <string>

class DisplayParams; // vector/DisplayParams.h
class DisplaySetup;  // vector/DisplaySetup.h

class RenderBufferDisplay {
public:
    virtual ~RenderBufferDisplay() = default;
    // `setup` may be null; it is only read.
    virtual bool Create(const std::string& name, int width, int height, const DisplaySetup* setup) = 0;
    // Null `params` keeps the display's own.
    virtual void Render(const DisplayParams* params, bool noClear) = 0;
};

struct DisplayClasses {
    // A new, not yet created display of `kind`, or null for a kind without a class.
    std::unique_ptr<RenderBufferDisplay> (*create)(int kind) = nullptr;
    bool (*isEnabled)(const DisplaySetup& setup) = nullptr;
};
