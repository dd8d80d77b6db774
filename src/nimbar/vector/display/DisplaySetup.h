#pragma once
// Creation settings of a display that a buffer effect attaches to its render
// buffer (RenderBuffer::SetDisplaySetup); the display copies them when it is
// created. Each display kind derives its own record.
//
//   buffer.SetDisplaySetup(DisplayKind_Fluid, &fluidSetup);  // kept only while enabled

class DisplaySetup {
public:
    virtual ~DisplaySetup() = default;
    virtual bool IsEnabled() const = 0;
    virtual int GetKind() const = 0; // a DisplayKind
};
