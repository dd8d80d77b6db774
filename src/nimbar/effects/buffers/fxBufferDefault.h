#pragma once
// Switches the drawing target at its place in the drawing order: in mode 0
// to the buffer of the buffer effect named "FxBufferDisplay" ("Default" when
// the name finds none), in mode 1 back to the target that was current before
// that buffer effect (or the current buffer) bound its buffer.
//
//   fx->SetState(1);        // OnStartDemo: the partner looked up in the effect's own timeline
//   fx->ExternalUpdate();   // OnUpdate: the switch
//
// The partner is found once per start; the link falls back to none when the
// partner is destroyed, and an effect without a timeline finds none. A
// partner that has no created buffer to present (a video effect without
// clips, or one started without GL) leaves the target as it was, with one
// log line per start: binding it would send every later draw nowhere.
#include "nimbar/core/DependencyLink.h"
#include "nimbar/effects/framework/FxClass.h"

#include <cstdint>
#include <string>

class fxBufferDisplay;

class fxBufferDefault : public FxClass<fxBufferDefault, fxBase> {
public:
    static constexpr const char* kClassName = "fxBufferDefault";
    using FxClass::FxClass;

    enum Mode { Mode_Bind = 0, Mode_Unbind = 1 };

    static void DeclareRecord(FxClassInfo& info);
    static void DeclareOwnAttributes(FxClassInfo& info, const fxBufferDefault& sample);

    void OnStartDemo() override;
    void OnUpdate() override;

    uint8_t DebugColor = 0; // stored and saved only
    uint8_t DebugAlpha = 0;
    uint8_t DebugDepth = 0;
    int32_t Mode = Mode_Bind;
    std::string FxBufferDisplay;              // Name of a buffer effect
    DependencyLink<fxBufferDisplay> partner;  // found at start; not owned
    bool reportedNoBuffer = false;            // the partner's missing buffer was logged since the start
};
