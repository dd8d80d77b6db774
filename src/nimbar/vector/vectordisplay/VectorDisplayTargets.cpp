// The vector display's offscreen target, its glow and the two brackets that
// draw into it and lay the result onto the caller's framebuffer.
#include "nimbar/vector/vectordisplay/VectorDisplay.h"

#include "nimbar/core/RunMode.h"
#include "nimbar/vector/vectordisplay/VectorGlow.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <string>

namespace {

// Colour, depth and stencil. Depth imports and exports blit between this
// target and a caller that may have no stencil: Mesa copies the depth, a
// stricter driver refuses the mismatched formats. The stencil stays, as
// effects drawing between the brackets may use it.
constexpr uint32_t kOffscreenFlags = 7;
constexpr uint32_t kGlowFlags = 0x401; // colour, RGBA8

// Asks the driver, so a framebuffer bound by any other code is picked up correctly.
GLint DrawBinding() {
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    return bound;
}

// Whole pixels of a size. Anything below 1, and NaN, which fails the comparison, gives 0; the cap
// at 65535 keeps the cast in range. 2.9 becomes 2.
int Truncated(float v) { return v >= 1.0f ? static_cast<int>(std::min(v, 65535.0f)) : 0; }

// glUniform calls write to the program in use, so p.program must be current before this runs.
void SetQuadUniforms(const VectorProgram& p, const glm::vec2& size, float alpha, float mult) {
    glUniformMatrix4fv(p.location[VectorUniform_inProjectionMatrix], 1, GL_FALSE, glm::value_ptr(VectorScreenProjection(size)));
    glUniformMatrix4fv(p.location[VectorUniform_inModelViewMatrix], 1, GL_FALSE, glm::value_ptr(VectorScreenModelView()));
    glUniform1f(p.location[VectorUniform_alpha], alpha);
    glUniform1f(p.location[VectorUniform_mult], mult);
}

} // namespace

// Can be called again: names that exist are kept. Each vertex is five floats, position at byte 0
// and texture coordinates at byte 12, the layout FillQuad uploads. The buffers have no storage
// until FillQuad runs.
void VectorDisplay::CreateQuads() {
    for (VectorDisplayQuad& quad : quads) {
        if (!quad.buffer) glCreateBuffers(1, &quad.buffer);
        if (quad.vertexArray) continue;
        glCreateVertexArrays(1, &quad.vertexArray);
        glVertexArrayVertexBuffer(quad.vertexArray, 0, quad.buffer, 0, 5 * sizeof(float));
        glVertexArrayAttribFormat(quad.vertexArray, 0, 3, GL_FLOAT, GL_FALSE, 0);
        glVertexArrayAttribFormat(quad.vertexArray, 1, 2, GL_FLOAT, GL_FALSE, 3 * sizeof(float));
        for (GLuint attribute = 0; attribute < 2; ++attribute) {
            glVertexArrayAttribBinding(quad.vertexArray, attribute, 0);
            glEnableVertexArrayAttrib(quad.vertexArray, attribute);
        }
    }
}

// Zeroing the entries lets CreateQuads build them anew and makes FillQuad return early until then.
void VectorDisplay::DeleteQuads() {
    for (VectorDisplayQuad& quad : quads) {
        if (quad.vertexArray) glDeleteVertexArrays(1, &quad.vertexArray);
        if (quad.buffer) glDeleteBuffers(1, &quad.buffer);
        quad = {};
    }
}

// Thirty floats are six vertices of five floats, the two triangles DrawQuad draws. Refilling
// replaces the storage but keeps the buffer name, so the vertex array stays attached to it.
void VectorDisplay::FillQuad(Quad quad, const glm::vec2& size, const glm::vec2& uv) {
    const GLuint buffer = quads[static_cast<size_t>(quad)].buffer;
    if (!buffer) return;
    const std::array<float, 30> vertices = MakeVectorQuadVertices(size, uv);
    glNamedBufferData(buffer, sizeof(vertices), vertices.data(), GL_STATIC_DRAW);
}

// With `rebuild` the targets are made anew for the current sizes; without it only the view quads
// are refilled, which BeginOffscreen needs whenever the used area may have changed. The draw
// framebuffer bound on entry is bound again at the end.
bool VectorDisplay::CreateTargets(bool rebuild) {
    const GLint bound = DrawBinding();
    if (rebuild) {
        offscreen.Create(name, Truncated(displaySize.x), Truncated(displaySize.y), kOffscreenFlags);
        offscreenFramebuffer = offscreen.GetFramebufferId();
        offscreenColor = offscreen.GetColorTexture();
        for (size_t i = 0; i < glow.size(); ++i) {
            if (!glow[i]) glow[i] = std::make_unique<Framebuffer>();
            // At least one pixel: a display under three pixels still gets its glow targets.
            glow[i]->Create(name + ".glow" + std::to_string(i), std::max(1, Truncated(glowSize.x)),
                            std::max(1, Truncated(glowSize.y)), kGlowFlags);
        }
        FillQuad(GlowQuad1, glowSize, {1.0f, 1.0f});
        FillQuad(GlowQuad2, glowSize, {1.0f, 1.0f});
    }
    // The share of the target that is really drawn, used as the quads' texture range. A display of
    // 800 x 600 used at 400 x 300 gives 0.5, 0.5, so the undrawn rest is not sampled. A zero size
    // falls back to 1 instead of dividing by it.
    const glm::vec2 extent = displaySize.x > 0.0f && displaySize.y > 0.0f ? usedSize / displaySize : glm::vec2(1.0f);
    FillQuad(ViewQuad1, usedSize, extent);
    FillQuad(ViewQuad2, usedSize, extent);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(bound));
    return true;
}

// With the two ids at 0, BeginOffscreen and EndOffscreen return early, so drawing goes straight to
// the caller's framebuffer.
void VectorDisplay::DestroyTargets() {
    for (std::unique_ptr<Framebuffer>& target : glow) target.reset();
    offscreen.Destroy();
    offscreenFramebuffer = offscreenColor = 0;
}

// Redirects drawing into the offscreen target and returns the caller's framebuffer, which must be
// handed to EndOffscreen. The viewport and stencil switch are saved in members that hold one set,
// so a second begin before the end would overwrite them.
GLuint VectorDisplay::BeginOffscreen(bool clear) {
    const GLuint caller = static_cast<GLuint>(DrawBinding());
    // Without a target (the programs failed) nothing changes: the drawing
    // between the brackets goes where it would have gone anyway.
    if (!offscreenFramebuffer || !offscreenColor) return caller;
    savedStencilTest = glIsEnabled(GL_STENCIL_TEST) == GL_TRUE;
    glDisable(GL_STENCIL_TEST);
    glGetIntegerv(GL_VIEWPORT, savedViewport);
    // The smaller of display and viewport on each axis: 800 x 600 in a viewport of 1024 x 500 uses
    // 800 x 500. It must be set before CreateTargets, which sizes the view quads from it.
    usedSize = {std::min(displaySize.x, static_cast<float>(savedViewport[2])),
                std::min(displaySize.y, static_cast<float>(savedViewport[3]))};
    CreateTargets(false);
    glBindFramebuffer(GL_FRAMEBUFFER, offscreenFramebuffer);
    const int usedWidth = Truncated(usedSize.x), usedHeight = Truncated(usedSize.y);
    glViewport(0, 0, usedWidth, usedHeight);
    // Depth writes too: a clear obeys the mask, and stencil writing leaves it off.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(1.0);
    const bool importColor = params.importColor == VectorImport_Copy;
    const bool importDepth = params.importDepth == VectorImport_Copy;
    // An imported plane is not cleared, since the blit below fills its used area. With both
    // imported there is nothing left to clear.
    if (clear && !(importColor && importDepth))
        glClear((importColor ? 0 : GL_COLOR_BUFFER_BIT) | (importDepth ? 0 : GL_DEPTH_BUFFER_BIT));
    if (importColor || importDepth) {
        // Binding GL_FRAMEBUFFER above also moved the read side to the offscreen target, so the
        // caller has to be bound for reading during the copy.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, caller);
        glBlitFramebuffer(0, 0, usedWidth, usedHeight, 0, 0, usedWidth, usedHeight,
                          (importColor ? GL_COLOR_BUFFER_BIT : 0) | (importDepth ? GL_DEPTH_BUFFER_BIT : 0), GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, offscreenFramebuffer);
    }
    return caller;
}

// The glow is made first, as its passes change framebuffer, viewport and program; the caller's
// framebuffer and viewport come back just before the composite.
void VectorDisplay::EndOffscreen(GLuint caller) {
    if (!offscreenColor) return;
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Each glow target is cleared to zero before its one quad, so adding leaves just the blurred
    // colour whether or not blending is enabled.
    glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    glBlendFunc(GL_ONE, GL_ONE);
    const float brightness = params.colorBrightness;
    const float multiplier = GetGlowMultiplier(brightness, runModeBit);
    glowPassCount = ::GetGlowPassCount(brightness);
    RunGlowPasses(glowPassCount, multiplier);

    // Composite: the picture by "Export Color", then the glow added on top.
    glBindFramebuffer(GL_FRAMEBUFFER, caller);
    glViewport(savedViewport[0], savedViewport[1], savedViewport[2], savedViewport[3]);
    if (savedStencilTest) glEnable(GL_STENCIL_TEST);
    const VectorProgram& screen = programs[VectorProgram_Screen];
    glUseProgram(screen.program);
    SetQuadUniforms(screen, usedSize, 1.0f, 1.0f);
    ApplyBlendState(GetExportColorBlend(params.exportColor));
    DrawQuad(ViewQuad2, offscreenColor);
    // The last pass wrote glow target (count - 1) % 2: brightness 1 gives 8 passes, the last being
    // number 7, so target 1 is read. Colour is added while alpha keeps the larger value, so the
    // glow cannot push alpha past both inputs.
    if (brightness > 0.0f && glowPassCount > 0) {
        glEnable(GL_BLEND);
        glBlendEquationSeparate(GL_FUNC_ADD, GL_MAX);
        glBlendFunc(GL_ONE, GL_ONE);
        glUniform1f(screen.location[VectorUniform_mult], multiplier);
        DrawQuad(ViewQuad1, glow[static_cast<size_t>((glowPassCount - 1) % 2)]->GetColorTexture());
    }
    if (params.exportDepth == VectorImport_Copy) {
        const int usedWidth = Truncated(usedSize.x), usedHeight = Truncated(usedSize.y);
        glBlitNamedFramebuffer(offscreenFramebuffer, caller, 0, 0, usedWidth, usedHeight, 0, 0, usedWidth, usedHeight,
                               GL_DEPTH_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, caller);
    }
    glBindTextureUnit(0, 0);
    glBindVertexArray(0);
    glUseProgram(0);
}

// Ping-pong between the two glow targets, each pass blurring the last.
void VectorDisplay::RunGlowPasses(int passes, float multiplier) {
    // The glow targets are null until CreateTargets has run with `rebuild`.
    if (passes <= 0 || !glow[0] || !glow[1]) return;
    const VectorProgram& blur = programs[VectorProgram_Blur];
    glUseProgram(blur.program);
    SetQuadUniforms(blur, glowSize, 1.0f, multiplier);
    // One pixel of the glow target's height in texture coordinates, 0.005 for a height of 200,
    // given to the shader for both axes.
    const float step = 1.0f / glowSize.y;
    glUniform2f(blur.location[VectorUniform_scale], step, step);
    glViewport(0, 0, std::max(1, Truncated(glowSize.x)), std::max(1, Truncated(glowSize.y)));
    // The first pass reads the picture, later ones the target just written. Three passes go
    // picture to 0, 0 to 1, 1 to 0, so no pass reads the texture it draws into.
    GLuint source = offscreenColor;
    for (int i = 0; i < passes; ++i) {
        Framebuffer& target = *glow[static_cast<size_t>(i % 2)];
        glBindFramebuffer(GL_FRAMEBUFFER, target.GetFramebufferId());
        glClear(GL_COLOR_BUFFER_BIT);
        DrawQuad(i == 0 ? GlowQuad1 : GlowQuad2, source);
        source = target.GetColorTexture();
    }
}

// Program, framebuffer, viewport and blending must be set by the caller; this binds only the
// texture, on unit 0, and the vertex array.
void VectorDisplay::DrawQuad(Quad quad, GLuint texture) {
    glBindTextureUnit(0, texture);
    glBindVertexArray(quads[static_cast<size_t>(quad)].vertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 6);
}
