// One render of a fluid display: the simulation step, bloom, sun rays and the
// copy into the render buffer, each pass a full-target quad of a shared program.
#include "nimbar/vector/fluid/FluidDisplay.h"

#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/vector/fluid/FluidPrograms.h"

#include <cmath>

namespace {

// What Render changes and gives back: the draw binding, viewport, blending
// (enable, equations, factors) and colour write mask.
struct SavedRenderState {
    // Reads the state as it stands, so an object has to exist before the first change.
    // GL_TEXTURE_BINDING_2D answers for the active unit alone, hence the walk over units 0 and 1.
    SavedRenderState() {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
        glGetIntegerv(GL_VIEWPORT, viewport);
        blend = glIsEnabled(GL_BLEND);
        glGetIntegerv(GL_BLEND_SRC_RGB, &sourceRgb);
        glGetIntegerv(GL_BLEND_DST_RGB, &destinationRgb);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &sourceAlpha);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &destinationAlpha);
        glGetIntegerv(GL_BLEND_EQUATION_RGB, &equationRgb);
        glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &equationAlpha);
        glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
        for (GLuint unit = 0; unit < 2; ++unit) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &textures[unit]);
        }
        // The walk moved the active unit; it goes back at once, since the destructor does not
        // touch it.
        glActiveTexture(static_cast<GLenum>(activeTexture));
    }
    ~SavedRenderState() {
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        if (blend) glEnable(GL_BLEND); else glDisable(GL_BLEND);
        glBlendFuncSeparate(static_cast<GLenum>(sourceRgb), static_cast<GLenum>(destinationRgb),
                            static_cast<GLenum>(sourceAlpha), static_cast<GLenum>(destinationAlpha));
        glBlendEquationSeparate(static_cast<GLenum>(equationRgb), static_cast<GLenum>(equationAlpha));
        RestoreColorMask();
        for (GLuint unit = 0; unit < 2; ++unit) glBindTextureUnit(unit, static_cast<GLuint>(textures[unit]));
    }
    // Apart from the destructor because Render needs the buffer's mask back before its last copy,
    // while the rest stays saved until it returns.
    void RestoreColorMask() const { glColorMask(colorMask[0], colorMask[1], colorMask[2], colorMask[3]); }

    GLint framebuffer = 0;
    GLint viewport[4] = {0, 0, 0, 0};
    GLboolean blend = GL_FALSE;
    GLint sourceRgb = GL_ONE, destinationRgb = GL_ZERO, sourceAlpha = GL_ONE, destinationAlpha = GL_ZERO;
    GLint equationRgb = GL_FUNC_ADD, equationAlpha = GL_FUNC_ADD;
    GLboolean colorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLint activeTexture = GL_TEXTURE0;
    GLint textures[2] = {0, 0}; // units 0 and 1, which the passes bind
};

// A vec4 because SetSlot takes one; a Vec2 uniform uses x and y only. A 256 x 128 target gives
// (0.00390625, 0.0078125).
glm::vec4 TexelSizeOf(Framebuffer& target) {
    return {1.0f / static_cast<float>(target.GetWidth()), 1.0f / static_cast<float>(target.GetHeight()), 0.0f, 0.0f};
}

// Source and target both count in full, so a draw adds to what is there. It must follow BeginPass,
// which turns blending off.
void AddOntoTarget() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
}

} // namespace

// The parameters are copied before StepTime, which depends on their systemTime. With no time to
// step, the simulation rests and the last finished image is copied into the buffer again.
void FluidDisplay::Render(const DisplayParams* given, bool /*noClear*/) {
    if (!created || !targetsComplete) return;
    params.CopyFrom(given);
    const float dt = StepTime(params.systemTime);
    const SavedRenderState saved;
    // Stencil writing turns colour writes off; the display's own targets are
    // written whatever the buffer's masks (the copy into the buffer keeps them).
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // A positive dt, with the diffusions GetSafe keeps at 0 or more, holds the advection's divisor
    // 1 + dissipation x dt at 1 or above.
    if (dt > 0.0f) Step(dt);
    saved.RestoreColorMask();
    CopyIntoBuffer();
}

// A time that is not finite becomes 0, which makes Render skip the step instead of spreading the
// value through the fields.
float FluidDisplay::StepTime(bool systemTime) {
    const FrameClock& clock = RenderState::clock;
    const float dt = systemTime ? clock.frameStep : clock.frameTime;
    return std::isfinite(dt) ? dt : 0.0f;
}

// Adds value to one field around point, given in 0..1 over the target. It saves and restores the
// GL state itself, so it can be called outside Render; the next step picks up the change.
void FluidDisplay::Splat(FluidTarget target, glm::vec2 point, float radius, const glm::vec3& value) {
    if (!created || !targetsComplete) return;
    const bool finite = std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(radius) &&
                        std::isfinite(value.x) && std::isfinite(value.y) && std::isfinite(value.z);
    // Comparisons with NaN are false, so the radius test alone would let one through. A radius of
    // 0 would be a division by zero in the shader.
    if (!finite || radius <= 0.0f) return;
    Framebuffer& field = GetTarget(target);
    const SavedRenderState saved;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    BeginPass(FluidProgram_Splat);
    glDisable(GL_BLEND);
    BindInput(FluidSlot(FluidProgram_Splat, "uTarget"), field.GetColorTexture());
    // The shader scales the x distance by this, so a splat is round on a display that is not
    // square; the radius is then a share of the height.
    SetSlot(FluidSlot(FluidProgram_Splat, "aspectRatio"), glm::vec4(static_cast<float>(width) / static_cast<float>(height)));
    SetSlot(FluidSlot(FluidProgram_Splat, "point"), glm::vec4(point, 0.0f, 0.0f));
    SetSlot(FluidSlot(FluidProgram_Splat, "color"), glm::vec4(value, 0.0f));
    SetSlot(FluidSlot(FluidProgram_Splat, "radius"), glm::vec4(radius));
    // The pass reads the field it changes, so it draws at offset 1 and swaps afterwards. Without
    // the swap, later passes would go on reading the old contents.
    DrawInto(field, 1);
    field.Swap();
    EndPass();
}

// The order matters: the vorticity push can add divergence, so Project comes after it, and Advect
// then carries the dye along the corrected flow. Shade rebuilds the final image, onto which bloom
// and then sun rays are added, so the rays also gather the bloom.
void FluidDisplay::Step(float dt) {
    const FluidDisplayParams safe = params.GetSafe();
    glDisable(GL_BLEND);
    ApplyVorticity(dt, safe);
    Project(safe);
    Advect(dt, safe);
    Shade(safe);
    if (!bloom.empty() && safe.bloomIntensity > 0.0f) ApplyBloom(safe);
    if (GetTarget(FluidTarget_Sunray).IsComplete() && safe.sunraysWeight > 0.0f) ApplySunrays(safe);
    // Counts simulation steps, not renders: a render whose dt is 0 leaves it alone.
    ++stepCount;
}

// The curl of the flow, then a push that keeps its swirls from fading.
void FluidDisplay::ApplyVorticity(float dt, const FluidDisplayParams& safe) {
    Framebuffer& velocity = GetTarget(FluidTarget_Velocity);
    Framebuffer& curl = GetTarget(FluidTarget_Curl);
    // Both passes look one cell of the velocity field to each side.
    const glm::vec4 texelSize = TexelSizeOf(velocity);
    BeginPass(FluidProgram_Curl);
    SetSlot(FluidSlot(FluidProgram_Curl, "texelSize"), texelSize);
    BindInput(FluidSlot(FluidProgram_Curl, "uVelocity"), velocity.GetColorTexture());
    // The curl is written afresh from another target, so it needs neither offset nor swap.
    DrawInto(curl);
    EndPass();

    BeginPass(FluidProgram_Vorticity);
    SetSlot(FluidSlot(FluidProgram_Vorticity, "texelSize"), texelSize);
    BindInput(FluidSlot(FluidProgram_Vorticity, "uVelocity"), velocity.GetColorTexture());
    BindInput(FluidSlot(FluidProgram_Vorticity, "uCurl"), curl.GetColorTexture());
    // "curl" is the strength of the push; the measured field comes in as "uCurl".
    SetSlot(FluidSlot(FluidProgram_Vorticity, "curl"), glm::vec4(safe.vorticity));
    SetSlot(FluidSlot(FluidProgram_Vorticity, "dt"), glm::vec4(dt));
    DrawInto(velocity, 1);
    velocity.Swap();
    EndPass();
}

// The flow made free of divergence: its divergence, the pressure decayed and
// solved by Jacobi passes, and the pressure's gradient taken from the flow.
void FluidDisplay::Project(const FluidDisplayParams& safe) {
    Framebuffer& velocity = GetTarget(FluidTarget_Velocity);
    Framebuffer& pressure = GetTarget(FluidTarget_Pressure);
    Framebuffer& divergence = GetTarget(FluidTarget_Divergence);
    const glm::vec4 texelSize = TexelSizeOf(velocity);
    BeginPass(FluidProgram_Divergence);
    SetSlot(FluidSlot(FluidProgram_Divergence, "texelSize"), texelSize);
    BindInput(FluidSlot(FluidProgram_Divergence, "uVelocity"), velocity.GetColorTexture());
    DrawInto(divergence);
    EndPass();

    BeginPass(FluidProgram_Clear);
    BindInput(FluidSlot(FluidProgram_Clear, "uTexture"), pressure.GetColorTexture());
    // Scales last frame's pressure to give the solve a starting guess: 0.8 keeps 80 percent of it,
    // 0 starts from nothing.
    SetSlot(FluidSlot(FluidProgram_Clear, "value"), glm::vec4(safe.pressure));
    DrawInto(pressure, 1);
    pressure.Swap();
    EndPass();

    BeginPass(FluidProgram_Pressure);
    SetSlot(FluidSlot(FluidProgram_Pressure, "texelSize"), texelSize);
    // Bound once for all iterations: the divergence has unit 0 and the pressure unit 1, so the
    // loop's binding leaves it in place.
    BindInput(FluidSlot(FluidProgram_Pressure, "uDivergence"), divergence.GetColorTexture());
    // With 0 iterations the decayed pressure is what the gradient pass subtracts.
    for (int i = 0; i < safe.pressureIterations; ++i) {
        // Bound anew each time, because the swap changes which texture holds the latest pressure.
        BindInput(FluidSlot(FluidProgram_Pressure, "uPressure"), pressure.GetColorTexture());
        DrawInto(pressure, 1);
        pressure.Swap();
    }
    EndPass();

    BeginPass(FluidProgram_GradientSub);
    SetSlot(FluidSlot(FluidProgram_GradientSub, "texelSize"), texelSize);
    BindInput(FluidSlot(FluidProgram_GradientSub, "uPressure"), pressure.GetColorTexture());
    BindInput(FluidSlot(FluidProgram_GradientSub, "uVelocity"), velocity.GetColorTexture());
    DrawInto(velocity, 1);
    velocity.Swap();
    EndPass();
}

// The flow carries itself, then the dye.
void FluidDisplay::Advect(float dt, const FluidDisplayParams& safe) {
    Framebuffer& velocity = GetTarget(FluidTarget_Velocity);
    Framebuffer& dye = GetTarget(FluidTarget_Dye);
    constexpr int kVelocity = FluidSlot(FluidProgram_Advection, "uVelocity");
    constexpr int kSource = FluidSlot(FluidProgram_Advection, "uSource");
    constexpr int kDissipation = FluidSlot(FluidProgram_Advection, "dissipation");
    BeginPass(FluidProgram_Advection);
    // Velocity counts in cells of its own field per second. Times dt and this texel size it
    // becomes a shift in 0..1 coordinates, which fits the dye too, whatever its resolution.
    SetSlot(FluidSlot(FluidProgram_Advection, "texelSize"), TexelSizeOf(velocity));
    SetSlot(FluidSlot(FluidProgram_Advection, "dt"), glm::vec4(dt));
    BindInput(kVelocity, velocity.GetColorTexture());
    // The velocity is its own source here, so both samplers can share unit 0.
    BindInput(kSource, velocity.GetColorTexture(), 0);
    SetSlot(kDissipation, glm::vec4(safe.velocityDiffusion));
    DrawInto(velocity, 1);
    velocity.Swap();
    // After the swap this is the carried velocity, so the dye follows the new flow.
    BindInput(kVelocity, velocity.GetColorTexture());
    // Unit 0 still holds the velocity, so the dye has to go to unit 1.
    BindInput(kSource, dye.GetColorTexture(), 1);
    SetSlot(kDissipation, glm::vec4(safe.densityDiffusion));
    DrawInto(dye, 1);
    dye.Swap();
    EndPass();
}

// The dye into the display's image, with relief from its brightness.
void FluidDisplay::Shade(const FluidDisplayParams& safe) {
    // The copy replaces the whole image, including the bloom and rays added in the previous step,
    // so they do not pile up.
    Framebuffer& final = GetTarget(FluidTarget_Final);
    BeginPass(FluidProgram_Copy);
    BindInput(FluidSlot(FluidProgram_Copy, "uTexture"), GetTarget(FluidTarget_Dye).GetColorTexture());
    DrawInto(final);
    EndPass();
    if (!safe.shading) return;
    BeginPass(FluidProgram_Shading);
    // Besides spacing the samples, this sets the z of the normal: a smaller texel makes the same
    // brightness difference look steeper.
    SetSlot(FluidSlot(FluidProgram_Shading, "texelSize"), TexelSizeOf(final));
    BindInput(FluidSlot(FluidProgram_Shading, "uTexture"), final.GetColorTexture());
    DrawInto(final, 1);
    final.Swap();
    EndPass();
}

void FluidDisplay::ApplyBloom(const FluidDisplayParams& safe) {
    const int levels = static_cast<int>(bloom.size());
    // The way back up needs a level below the first, so a single level gives no bloom.
    if (levels < 2) return;
    Framebuffer& final = GetTarget(FluidTarget_Final);
    Framebuffer& temp = GetTarget(FluidTarget_Temp);
    glDisable(GL_BLEND);

    // The small addend keeps 0.25 / knee finite when threshold or knee is 0. The defaults give 0.6
    // x 0.7 + 0.0001 = 0.4201.
    const float knee = safe.bloomThreshold * safe.BloomKnee + 0.0001f;
    BeginPass(FluidProgram_BloomInit);
    // Start, width and scale of a quadratic fade-in: with the defaults about 0.18, 0.84 and 0.595.
    // At threshold + knee it yields exactly knee, the same as brightness minus threshold, so curve
    // and straight line meet without a jump.
    SetSlot(FluidSlot(FluidProgram_BloomInit, "curve"),
            glm::vec4(safe.bloomThreshold - knee, knee * 2.0f, 0.25f / knee, 0.0f));
    SetSlot(FluidSlot(FluidProgram_BloomInit, "threshold"), glm::vec4(safe.bloomThreshold));
    BindInput(FluidSlot(FluidProgram_BloomInit, "uTexture"), final.GetColorTexture());
    DrawInto(temp);
    EndPass();

    constexpr int kIterTexel = FluidSlot(FluidProgram_BloomIter, "texelSize");
    constexpr int kIterTexture = FluidSlot(FluidProgram_BloomIter, "uTexture");
    BeginPass(FluidProgram_BloomIter);
    Framebuffer* source = &temp;
    // Down the chain, each level is filled from the one before, sampled at the source's texel
    // size. With three levels: temp to 0, 0 to 1, 1 to 2.
    for (int i = 0; i < levels; ++i) {
        Framebuffer& level = *bloom[static_cast<size_t>(i)];
        SetSlot(kIterTexel, TexelSizeOf(*source));
        BindInput(kIterTexture, source->GetColorTexture());
        DrawInto(level);
        source = &level;
    }
    AddOntoTarget();
    // Back up, adding each level onto the one before it: 2 onto 1, then 1 onto 0. It starts at
    // levels - 2 because source already is the last level. In the end bloom[0] holds the sum.
    for (int i = levels - 2; i >= 0; --i) {
        Framebuffer& level = *bloom[static_cast<size_t>(i)];
        SetSlot(kIterTexel, TexelSizeOf(*source));
        BindInput(kIterTexture, source->GetColorTexture());
        DrawInto(level);
        source = &level;
    }
    EndPass();

    BeginPass(FluidProgram_BloomPost);
    AddOntoTarget(); // Begin turned blending off
    SetSlot(FluidSlot(FluidProgram_BloomPost, "texelSize"), TexelSizeOf(*bloom[0]));
    BindInput(FluidSlot(FluidProgram_BloomPost, "uTexture"), bloom[0]->GetColorTexture());
    SetSlot(FluidSlot(FluidProgram_BloomPost, "intensity"), glm::vec4(safe.bloomIntensity));
    // Blending adds to the image in place; since the input is bloom[0], no swap is needed.
    DrawInto(final);
    EndPass();
    glDisable(GL_BLEND);
}

void FluidDisplay::ApplySunrays(const FluidDisplayParams& safe) {
    Framebuffer& final = GetTarget(FluidTarget_Final);
    Framebuffer& mask = GetTarget(FluidTarget_Sunray);
    Framebuffer& temp = GetTarget(FluidTarget_Temp);
    Framebuffer& tempBlur = GetTarget(FluidTarget_TempBlur);
    glDisable(GL_BLEND);

    // One channel: the mask keeps the image's red, which the rays gather.
    BeginPass(FluidProgram_SunrayMask);
    BindInput(FluidSlot(FluidProgram_SunrayMask, "uTexture"), final.GetColorTexture());
    DrawInto(mask);
    EndPass();

    BeginPass(FluidProgram_Sunray);
    SetSlot(FluidSlot(FluidProgram_Sunray, "weight"), glm::vec4(safe.sunraysWeight));
    BindInput(FluidSlot(FluidProgram_Sunray, "uColor"), final.GetColorTexture());
    BindInput(FluidSlot(FluidProgram_Sunray, "uMask"), mask.GetColorTexture());
    // The bloom's use of this scratch target is over by now, so it can be overwritten.
    DrawInto(temp);
    EndPass();

    // Along x into the second scratch, along y back into ".Temp".
    constexpr int kBlurTexel = FluidSlot(FluidProgram_Blur, "texelSize");
    constexpr int kBlurTexture = FluidSlot(FluidProgram_Blur, "uTexture");
    BeginPass(FluidProgram_Blur);
    // A zero in y puts both neighbour samples on the same row, so one program blurs along either
    // axis.
    SetSlot(kBlurTexel, {1.0f / static_cast<float>(temp.GetWidth()), 0.0f, 0.0f, 0.0f});
    BindInput(kBlurTexture, temp.GetColorTexture());
    DrawInto(tempBlur);
    SetSlot(kBlurTexel, {0.0f, 1.0f / static_cast<float>(temp.GetHeight()), 0.0f, 0.0f});
    BindInput(kBlurTexture, tempBlur.GetColorTexture());
    DrawInto(temp);
    EndPass();

    BeginPass(FluidProgram_Copy);
    AddOntoTarget();
    BindInput(FluidSlot(FluidProgram_Copy, "uTexture"), temp.GetColorTexture());
    DrawInto(final);
    EndPass();
    glDisable(GL_BLEND);
}

// The final image replaces the buffer's contents under the buffer's own colour mask, which Render
// has just put back.
void FluidDisplay::CopyIntoBuffer() {
    RenderBuffer& buffer = RenderBuffer::Current ? *RenderBuffer::Current : RenderBuffer::Default;
    Framebuffer& destination = buffer.framebuffer;
    // Without a framebuffer nothing is shown, but the step before it has still moved the
    // simulation on.
    if (!destination.IsCreated()) return;
    BeginPass(FluidProgram_Copy);
    glDisable(GL_BLEND);
    BindInput(FluidSlot(FluidProgram_Copy, "uTexture"), GetTarget(FluidTarget_Final).GetColorTexture());
    DrawInto(destination);
    EndPass();
}

// Remembers the program for DrawInto and EndPass. There is room for one, so passes cannot nest,
// and each draw belongs between a BeginPass and its EndPass.
void FluidDisplay::BeginPass(int program) {
    currentProgram = program;
    FluidPrograms::Get(program).Begin();
}

void FluidDisplay::EndPass() {
    FluidPrograms::Get(currentProgram).End();
    currentProgram = -1;
}

// Every pass uploads what it sets: other displays use the same programs with their own values.
void FluidDisplay::SetSlot(int slot, const glm::vec4& value) {
    // The value is kept even when it is not uploaded. An upload goes to the program in use, so the
    // slot must belong to the pass that has begun.
    FluidUniformSlot& s = slots[static_cast<size_t>(slot)];
    s.value = value;
    // GL reports -1 for a uniform the linked program does not use.
    if (s.location < 0) return;
    switch (FluidSlotInfo(slot).type) {
    case FluidUniformType::Float: glUniform1f(s.location, value.x); break;
    case FluidUniformType::Vec2: glUniform2f(s.location, value.x, value.y); break;
    case FluidUniformType::Vec3: glUniform3f(s.location, value.x, value.y, value.z); break;
    case FluidUniformType::Sampler: glUniform1i(s.location, static_cast<GLint>(value.x)); break;
    case FluidUniformType::None: break;
    }
}

void FluidDisplay::BindInput(int slot, GLuint texture, int unit) {
    const FluidUniformInfo& info = FluidSlotInfo(slot);
    // A fixed unit in the table overrides the caller's and needs no upload, only the record. Only
    // uSource, with -1, takes the unit passed in and uploads it.
    if (info.unit >= 0) {
        unit = info.unit;
        slots[static_cast<size_t>(slot)].value = glm::vec4(static_cast<float>(unit)); // fixed by the GLSL
    } else {
        SetSlot(slot, glm::vec4(static_cast<float>(unit)));
    }
    glBindTextureUnit(static_cast<GLuint>(unit), texture);
}

// Use offset 0 for a target the pass does not read, and offset 1 followed by the target's Swap for
// one it does.
void FluidDisplay::DrawInto(Framebuffer& target, int setOffset) {
    Framebuffer::SavedBinding unused; // Render gives back the binding it found
    target.Bind(unused, setOffset, {1.0f, 1.0f});
    FluidPrograms::Get(currentProgram).DrawQuad();
}
