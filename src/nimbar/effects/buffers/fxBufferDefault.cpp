/*
 * Redirects later drawing by changing the current render buffer. OnStartDemo resolves the partner
 * and resets the log flag, so it has to run before OnUpdate for a named partner to count. OnUpdate
 * asks the partner for its buffer anew each time, then binds it or restores the previous target.
 */
#include "nimbar/effects/buffers/fxBufferDefault.h"

#include "nimbar/core/Log.h"
#include "nimbar/effects/buffers/fxBufferDisplay.h"
#include "nimbar/render/buffer/RenderBuffer.h"

#include <iterator>

namespace {

const char* const kModeNames[] = {"Bind to specific buffer...", "Unbind to previous buffer of..."};

} // namespace

void fxBufferDefault::DeclareRecord(FxClassInfo& info) {
    info.group = "Buffer";
    info.editorColor = fxBufferDisplay::kEditorColor;
}

void fxBufferDefault::DeclareOwnAttributes(FxClassInfo& info, const fxBufferDefault& sample) {
    using Type = FxAttributeType;
    info.AddAttribute(Type::Bool, "Debug Color", sample, &fxBufferDefault::DebugColor);
    info.AddAttribute(Type::Bool, "Debug Alpha", sample, &fxBufferDefault::DebugAlpha);
    info.AddAttribute(Type::Bool, "Debug Depth", sample, &fxBufferDefault::DebugDepth);
    info.AddAttribute(Type::Enum, "Mode", sample, &fxBufferDefault::Mode)
        ->SetEnumTable(kModeNames, std::size(kModeNames));
    info.AddAttribute(Type::String, "FxBufferDisplay", sample, &fxBufferDefault::FxBufferDisplay);
}

void fxBufferDefault::OnStartDemo() {
    partner.Set(nullptr);
    reportedNoBuffer = false;
    if (FxBufferDisplay.empty() || !sequence) return;
    fxBase* found = sequence->FindEffect(FxBufferDisplay.c_str(), fxBufferDisplay::kClassName, false);
    // The cast turns a failed search or an effect of another type into null, which leaves the link
    // empty.
    partner.Set(dynamic_cast<fxBufferDisplay*>(found));
}

void fxBufferDefault::OnUpdate() {
    RenderBuffer* target = partner.Get() ? partner.Get()->GetRenderBuffer() : nullptr;
    // Having no partner goes on with a null target; only a linked partner without a created
    // framebuffer stops here.
    if (partner.Get() && !(target && target->framebuffer.IsCreated())) {
        if (!reportedNoBuffer)
            Log::Get().Print("[%s] %s has no buffer: the drawing target stays as it was\n", Name.c_str(),
                             FxBufferDisplay.c_str());
        reportedNoBuffer = true;
        return;
    }
    if (Mode == Mode_Bind) {
        RenderBuffer::Bind(target);
        (target ? *target : RenderBuffer::Default).ApplyViewport();
        return;
    }
    // Without a partner the current buffer is the one left, and with none current either nothing
    // happens.
    if (RenderBuffer* buffer = target ? target : RenderBuffer::Current) buffer->RestorePrevious();
}
