#pragma once
// A nested sequence drawn into a render buffer of its own: the buffer effect
// (fxBufferDisplay) and the nested-sequence effect (fxSequence) in one. Its
// buffer carries the effect's Name; afterwards the target is again the one
// that was current before it, whatever the nested buffer effects left bound.
//
//   fx->SetState(1);        // OnStartDemo: the buffer "<Name>" at the settings' size
//   fx->ExternalUpdate();   // OnUpdate: buffer bound (cleared, imported), nested update, previous target back
//   fx->SetState(0);        // OnKillDemo: nested timeline emptied, then the buffer released
//
// Other effects sample the buffer through a texture naming the effect, as
// for fxBufferDisplay; there is no "Unbind": the previous target always
// comes back. Destroying the effect empties the nested timeline while the
// buffer stands, then unlinks what named the buffer.
#include "nimbar/effects/buffers/BufferEffectOutput.h"
#include "nimbar/sequence/fxSequence.h"

class fxBufferSequence : public FxClass<fxBufferSequence, fxSequence> {
public:
    static constexpr const char* kClassName = "fxBufferSequence";

    explicit fxBufferSequence(FxClassInfo* info);
    ~fxBufferSequence() override;

    static void DeclareRecord(FxClassInfo& info);
    static void DeclareOwnAttributes(FxClassInfo& info, const fxBufferSequence& sample);

    void OnStartDemo() override;
    void OnKillDemo() override;
    void OnUpdate() override;

    RenderBuffer* GetRenderBuffer() { return &output.buffer; }

    BufferEffectOutput output; // the buffer, its settings, debug switches and display setups
};
