#pragma once
// Gives the effects drawn after it a render target of their own: a render
// buffer named after the effect, created when the effect starts and bound at
// each of its updates (re-scaled, imported and cleared as its settings ask),
// so that every later effect draws into it until another buffer effect binds
// a different buffer or restores the previous one (fxBufferDefault).
//
//   fx->SetState(1);        // OnStartDemo: the buffer "<Name>" at the settings' size
//   fx->ExternalUpdate();   // OnUpdate: bound; with "Unbind" prepared and left again
//   fx->SetState(0);        // OnKillDemo: released ("Default" bound when it was current)
//
// Other effects sample it through a texture naming the effect (its Name for
// the colour, the Name followed by "#Depth" for the depth). The effect's
// output buffer points at the buffer from construction on; the buffer's name
// is the effect's Name at the last start, so a new Name is taken at the next
// restart. Destroying the effect unlinks every texture and every buffer that
// named its buffer as their previous one.
#include "nimbar/effects/buffers/BufferEffectOutput.h"
#include "nimbar/effects/framework/FxClass.h"

#include <cstdint>

class fxBufferDisplay : public FxClass<fxBufferDisplay, fxBase> {
public:
    static constexpr const char* kClassName = "fxBufferDisplay";
    static constexpr uint32_t kEditorColor = 0xffeea600; // the "Buffer" group's

    explicit fxBufferDisplay(FxClassInfo* info);
    ~fxBufferDisplay() override;

    static void DeclareRecord(FxClassInfo& info);
    static void DeclareOwnAttributes(FxClassInfo& info, const fxBufferDisplay& sample);

    void OnStartDemo() override;
    void OnKillDemo() override;
    void OnUpdate() override;

    // The buffer the effect presents, as textures naming it see it: its own,
    // or the one a subclass offers instead (the video effect never creates
    // its own and offers one of its two upload buffers).
    RenderBuffer* GetRenderBuffer() { return outputBuffer; }

    BufferEffectOutput output; // the buffer, its settings, debug switches and display setups
    uint8_t Unbind = 0;        // prepare the buffer but leave the previous target current
};
