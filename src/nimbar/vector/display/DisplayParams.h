#pragma once
// Per-frame parameters of a display. Each display embeds one record of its
// kind, and each display effect holds one that it renders the display with.
//
//   display.Render(&effectParams, false);   // copies them into the display first

class DisplayParams {
public:
    virtual ~DisplayParams() = default;
    virtual int GetKind() const = 0; // a DisplayKind
    // From a record of the same kind; what null means is the kind's choice.
    virtual void CopyFrom(const DisplayParams* other) = 0;
};
