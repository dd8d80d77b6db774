/*
 * Owns a render buffer that is created at start, released at stop and made the drawing target at
 * each update.
 */
#include "nimbar/effects/buffers/fxBufferDisplay.h"

fxBufferDisplay::fxBufferDisplay(FxClassInfo* info) : FxClass(info) { outputBuffer = &output.buffer; }

fxBufferDisplay::~fxBufferDisplay() {
    // The inherited pointer outlives output, which is destroyed before the base class, so it is
    // cleared first.
    outputBuffer = nullptr;
    output.buffer.Release();
    output.buffer.framebuffer.Destroy();
}

void fxBufferDisplay::DeclareRecord(FxClassInfo& info) {
    info.group = "Buffer";
    info.editorColor = kEditorColor;
}

void fxBufferDisplay::DeclareOwnAttributes(FxClassInfo& info, const fxBufferDisplay& sample) {
    DeclareBufferAttributes(info, sample, sample.output, &sample.Unbind);
}

void fxBufferDisplay::OnStartDemo() { output.Create(Name); }

void fxBufferDisplay::OnKillDemo() { output.buffer.Release(); }

void fxBufferDisplay::OnUpdate() {
    // BeginRender binds the buffer, so RestorePrevious has to come after it.
    output.BeginRender(*this);
    // Prepared (cleared, imported) without becoming the target of the effects after it.
    if (Unbind) output.buffer.RestorePrevious();
}
