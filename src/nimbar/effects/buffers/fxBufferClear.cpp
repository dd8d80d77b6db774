/*
 * Clears chosen parts of the current render buffer, or of the default one when none is current, at
 * the moment the effect updates. The switches select colour channels, depth and stencil, and the
 * framebuffer's own clear colour is put back afterwards.
 */
#include "nimbar/effects/buffers/fxBufferClear.h"

#include "nimbar/effects/buffers/fxBufferDisplay.h"
#include "nimbar/render/buffer/RenderBuffer.h"

void fxBufferClear::DeclareRecord(FxClassInfo& info) {
    info.group = "Buffer";
    info.editorColor = fxBufferDisplay::kEditorColor;
}

void fxBufferClear::DeclareOwnAttributes(FxClassInfo& info, const fxBufferClear& sample) {
    using Type = FxAttributeType;
    info.AddAttribute(Type::Bool, "ColorR", sample, &fxBufferClear::ColorR);
    info.AddAttribute(Type::Bool, "ColorG", sample, &fxBufferClear::ColorG);
    info.AddAttribute(Type::Bool, "ColorB", sample, &fxBufferClear::ColorB);
    info.AddAttribute(Type::Bool, "Alpha", sample, &fxBufferClear::Alpha);
    info.AddAttribute(Type::Bool, "Depth", sample, &fxBufferClear::Depth);
    info.AddAttribute(Type::Bool, "Stencil", sample, &fxBufferClear::Stencil);
    info.AddAttribute(Type::ColorRGBA, "Color", sample, &fxBufferClear::Color);
}

void fxBufferClear::OnUpdate() {
    // One channel is enough to set the colour bit: with red alone the channels are (1, 0, 0, 0),
    // and Clear receives them beside the mask.
    const glm::bvec4 channels(ColorR != 0, ColorG != 0, ColorB != 0, Alpha != 0);
    const uint32_t mask = (glm::any(channels) ? FramebufferFlag_Color : 0u) | (Depth ? FramebufferFlag_Depth : 0u) |
                          (Stencil ? FramebufferFlag_Stencil : 0u);
    if (!mask) return;
    Framebuffer& framebuffer = (RenderBuffer::Current ? *RenderBuffer::Current : RenderBuffer::Default).framebuffer;
    // Saved because the clear colour is the framebuffer's state, which its later clears may use.
    const glm::vec4 savedColor = framebuffer.GetClearColor();
    framebuffer.SetClearColor(Color);
    framebuffer.Clear(mask, channels);
    framebuffer.SetClearColor(savedColor);
}
