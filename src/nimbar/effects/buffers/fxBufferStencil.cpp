/*
 * Marks pixels of the current render buffer by drawing a quad over the viewport while stencil
 * writing is on. OnUpdate secures a stencil attachment, sets the GL state, clears on request and
 * turns the writing on before DrawRangePass hands the area and bounds to the shader. Both work on
 * RenderBuffer::Current, so the buffer to be masked has to be bound beforehand.
 */
#include "nimbar/effects/buffers/fxBufferStencil.h"

#include "nimbar/effects/buffers/fxBufferDisplay.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/render/builtin/BuiltinShaders.h"
#include "nimbar/render/builtin/shBufferStencil.h"
#include "nimbar/render/target/StencilWrite.h"
#include "nimbar/render/target/ViewportRect.h"

#include <glad/gl.h>

namespace {

// What "Clear" writes: outside every later mark.
constexpr int kClearedStencil = 1;

} // namespace

void fxBufferStencil::DeclareRecord(FxClassInfo& info) {
    info.group = "Buffer";
    info.editorColor = fxBufferDisplay::kEditorColor;
}

void fxBufferStencil::DeclareOwnAttributes(FxClassInfo& info, const fxBufferStencil& sample) {
    using Type = FxAttributeType;
    info.AddAttribute(Type::Bool, "Debug In", sample, &fxBufferStencil::DebugIn);
    info.AddAttribute(Type::Bool, "Debug Out", sample, &fxBufferStencil::DebugOut);
    info.AddAttribute(Type::Bool, "Clear", sample, &fxBufferStencil::Clear);
    info.AddAttribute(Type::Bool, "KeepWriting", sample, &fxBufferStencil::KeepWriting);
    info.AddAttribute(Type::Bool, "WriteRange/Enabled", sample, &fxBufferStencil::WriteRangeEnabled);
    info.AddAttribute(Type::ColorRGBA, "WriteRange/Colori", sample, &fxBufferStencil::WriteRangeColori);
    info.AddAttribute(Type::ColorRGBA, "WriteRange/Colorf", sample, &fxBufferStencil::WriteRangeColorf);
    info.AddAttribute(Type::Float, "WriteRange/Depthi", sample, &fxBufferStencil::WriteRangeDepthi)->SetRange(0.0f, 1.0f);
    info.AddAttribute(Type::Float, "WriteRange/Depthf", sample, &fxBufferStencil::WriteRangeDepthf)->SetRange(0.0f, 1.0f);
}

void fxBufferStencil::OnUpdate() {
    RenderBuffer* current = RenderBuffer::Current;
    if (!current || !AddCurrentStencil(current->framebuffer)) return;
    glEnable(GL_STENCIL_TEST);
    // With the depth test on, depth already in the buffer could reject parts of the quad.
    glDisable(GL_DEPTH_TEST);
    current->ApplyViewport();
    if (Clear) {
        glClearStencil(kClearedStencil);
        // glClear obeys the stencil write mask, so all eight bits are opened or old bits would
        // survive.
        glStencilMask(0xFF);
        glStencilFunc(GL_ALWAYS, kClearedStencil, 0xFF);
        glClear(GL_STENCIL_BUFFER_BIT);
        // The clear value is global GL state; left at 1 it would leak into later stencil clears.
        glClearStencil(0);
    }
    SetStencilWrite(true, &current->framebuffer);
    DrawRangePass();
    if (!KeepWriting) SetStencilWrite(false, nullptr);
}

// The buffer's own picture drawn over the viewport, kept where it is in range.
void fxBufferStencil::DrawRangePass() const {
    // Needs a current buffer, which OnUpdate has checked.
    const RenderBuffer& current = *RenderBuffer::Current;
    const ViewportRect area = GetViewportRect(true);
    // The viewport's part of the texture: the picture covers viewportScale of it.
    const glm::vec2 scale = current.viewportScale;
    shBufferStencil& pass = GetBufferStencil();
    // With area.x0 0.25, area.x1 0.75 and scale.x 0.5, u runs from 0.125 to 0.375.
    pass.rectUv.value = {area.x0 * scale.x, area.y0 * scale.y, area.x1 * scale.x, area.y1 * scale.y};
    // At the default settings each low bound is 1 and each high bound 0, so no channel or depth is
    // tested and the whole viewport is marked.
    pass.colorMin.value = WriteRangeColori;
    pass.colorMax.value = WriteRangeColorf;
    pass.depthMin.value = WriteRangeDepthi;
    pass.depthMax.value = WriteRangeDepthf;
    pass.Begin();
    pass.DrawQuad();
    pass.End();
}
