// The circuit background's drawing: the board texture, the electrons on the
// vector display once per visible repetition, and the copy into "Circuit_Buf".
#include "veltrions/tesmar/fxBackCircuit/fxBackCircuit.h"

#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/render/builtin/BuiltinShaders.h"
#include "nimbar/render/builtin/shCopyColor2D.h"
#include "nimbar/render/target/RenderState.h"
#include "nimbar/variables/VariableManager.h"
#include "nimbar/variables/VariableTextureBuf.h"
#include "nimbar/vector/vectordisplay/VectorDisplay.h"
#include "platform/Profiler.h"

#include <glad/gl.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kProfileColour = 0xff57494a;

// Repetitions of an image `tile` wide to walk across `extent`, starting at
// most one tile before it: two more than fit. Bounded, so that a zoom near 0
// cannot ask for millions of copies of every electron.
int TileCount(float extent, float tile) {
    const double fit = std::trunc(static_cast<double>(extent) / tile);
    if (!(fit >= 0.0)) return 2;
    return static_cast<int>(std::min(fit, static_cast<double>(fxBackCircuit::kMaxTilesPerAxis - 2))) + 2;
}

VectorVertex ElectronVertex(const CircuitElectron& electron, float x, float y, float fade) {
    VectorVertex v;
    v.position = {x, y, 0.0f};
    v.color = electron.color * fade;
    v.thickness = electron.thickness;
    return v;
}

} // namespace

void fxBackCircuit::DrawCircuit() {
    const platform::ProfileBlock block("fxBackCircuit::DrawCircuit", kProfileColour);
    if (!BackTexture.HasSource() || !(backgroundPending || localTime <= 0.0f)) return;
    glm::vec2 scale(1.0f);
    const GLuint texture = BackTexture.GetGLTexture(&scale, true);
    if (texture) {
        shCopyColor2D& copy = GetCopyColor2D();
        copy.BeginTextured(texture, scale);
        const float k = GetFade() * BackColorMul.w;
        copy.mulColor = {BackColorMul.r * k, BackColorMul.g * k, BackColorMul.b * k, 1.0f};
        if (copy.mulColorLocation >= 0) glUniform4fv(copy.mulColorLocation, 1, &copy.mulColor[0]);
        // The board scrolls and zooms about the viewport's centre; its wrap repeats it.
        copy.texOffset = scroll;
        copy.texScale = glm::vec2(1.0f / zoom);
        copy.DrawQuad(DrawRectFlags_WidthFromTexture | DrawRectFlags_Cover);
        copy.End();
    }
    backgroundPending = DrawEachFrame || localTime == 0.0f;
}

void fxBackCircuit::DrawElectrons(VectorDisplay& display) {
    const platform::ProfileBlock block("fxBackCircuit::DrawElectrons", kProfileColour);
    if (!(imageSize.x > 0.0f && imageSize.y > 0.0f)) return;
    const float fade = GetFade();
    const float x0 = visibleRect.x, y0 = visibleRect.y, x1 = visibleRect.z, y1 = visibleRect.w;
    const int nx = TileCount(x1 - x0, imageSize.x), ny = TileCount(y1 - y0, imageSize.y);
    const VectorDrawList& list = display.drawList;
    lastDraw = {&display, RenderState::clock.frameCounter, -list.dots.count, -list.segmentCount};
    for (const CircuitElectron& electron : electrons) {
        if (!electron.visible) continue;
        const glm::vec2 trail = electron.previousScreen - electron.screen;
        for (int r = 0; r <= ny; ++r) {
            const float y = electron.screen.y + static_cast<float>(r) * imageSize.y;
            if (!(y < y1)) break;
            if (y < y0) continue;
            for (int c = 0; c <= nx; ++c) {
                const float x = electron.screen.x + static_cast<float>(c) * imageSize.x;
                if (!(x < x1)) break;
                if (x < x0) continue;
                const VectorVertex head = ElectronVertex(electron, x, y, fade);
                if (DrawMode == DrawMode_Lines)
                    display.AddSegment(head, ElectronVertex(electron, x + trail.x, y + trail.y, fade));
                else
                    display.AddDot(head);
            }
        }
    }
    lastDraw.dots += list.dots.count;
    lastDraw.segments += list.segmentCount;
}

void fxBackCircuit::SaveInVariable() {
    auto* target = dynamic_cast<VariableTextureBuf*>(VariableManager::FindVariable(kSaveVariable));
    if (!target) return;
    RenderBuffer& buffer = RenderBuffer::Current ? *RenderBuffer::Current : RenderBuffer::Default;
    // What the buffer holds now: the board, not the electrons, which the
    // display renders when the buffer is left.
    const GLuint picture = buffer.framebuffer.GetColorTexture();
    Framebuffer::SavedBinding saved;
    target->framebuffer.Bind(saved, 0, {1.0f, 1.0f});
    shCopyColor2D& copy = GetCopyColor2D();
    copy.BeginTextured(picture, {1.0f, 1.0f});
    copy.DrawQuad(DrawRectFlags_None);
    copy.End();
    target->framebuffer.Unbind(saved);
}
