#include "nimbar/sequence/fxBufferSequence.h"

#include "nimbar/effects/buffers/fxBufferDisplay.h"

fxBufferSequence::fxBufferSequence(FxClassInfo* info) : FxClass(info) { outputBuffer = &output.buffer; }

fxBufferSequence::~fxBufferSequence() {
    // Nested effects may link to the buffer (or be bound in it) while they stop.
    nested.Clear();
    outputBuffer = nullptr;
    output.buffer.Release();
    output.buffer.framebuffer.Destroy();
}

void fxBufferSequence::DeclareRecord(FxClassInfo& info) {
    info.group = "Buffer";
    info.editorColor = fxBufferDisplay::kEditorColor;
}

void fxBufferSequence::DeclareOwnAttributes(FxClassInfo& info, const fxBufferSequence& sample) {
    DeclareBufferAttributes(info, sample, sample.output, nullptr);
}

// The buffer first: a restart loads the nested file again, whose effects may look it up.
void fxBufferSequence::OnStartDemo() {
    output.Create(Name);
    fxSequence::OnStartDemo();
}

void fxBufferSequence::OnKillDemo() {
    fxSequence::OnKillDemo();
    output.buffer.Release();
}

void fxBufferSequence::OnUpdate() {
    output.BeginRender(*this);
    nested.Update(GetNestedStep());
    // Nested buffer effects may have left theirs bound.
    output.buffer.RestorePrevious();
}
