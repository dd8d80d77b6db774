// The frame render of the vector display: the lists into the decay history,
// the history drawn with fading alpha between the offscreen brackets.
#include "nimbar/vector/vectordisplay/VectorDisplay.h"

#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/vector/vectordisplay/VectorBrush.h"
#include "nimbar/vector/vectordisplay/VectorVertexLayout.h"
#include "nimbar/vector/vectordisplay/VectorViewHints.h"

#include <glm/gtc/type_ptr.hpp>

namespace {

// Strips and dots: which program, ops and brush each uses, and the flags
// that move a point's corners off its depth.
struct PointKind {
    // The fields are pointers to members, read as params.*k.depthOp at draw time. One
    // DrawStripsOrDots thus serves both kinds and sees the current parameters, which the display
    // may have copied anew for this render.
    int program;
    int VectorDisplayParams::*depthOp;
    int VectorDisplayParams::*colorOp;
    GLuint VectorDisplayParams::*texture;
    int32_t depthLeavingFlags;
};
constexpr PointKind kStrips = {VectorProgram_Line, &VectorDisplayParams::lineDepthOp,
                               &VectorDisplayParams::lineColorOp, &VectorDisplayParams::lineTexture, 0};
constexpr PointKind kDots = {VectorProgram_Dot, &VectorDisplayParams::dotDepthOp, &VectorDisplayParams::dotColorOp,
                             &VectorDisplayParams::dotTexture, PTF_PROJECTED_ON_PLAN};

// After the first drawn slot, older slots add over it without writing depth.
void AddOverFirstSlot() {
    // Older triangle slots are still tested against the depth of the first one but do not hide
    // each other. Their colour is added in proportion to their alpha, and the target keeps the
    // larger alpha.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendEquationSeparate(GL_FUNC_ADD, GL_MAX);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
}

void SetCulling(bool on) {
    if (on) glEnable(GL_CULL_FACE);
    else glDisable(GL_CULL_FACE);
}

// -1 is untextured, 0 the first texture alone, 1 a second texture of -1, and 2 a real second
// texture. Texture 5 with second texture 9 gives 2.
int TextureType(const VectorTextureSetup& setup) {
    if (!setup.texture) return -1;
    if (setup.secondTexture == 0) return 0;
    return setup.secondTexture == -1 ? 1 : 2;
}

} // namespace

VectorDecayHistory& VectorDisplay::ChooseHistory() {
    // The linked history wins while its link resolves. A history whose generation differs from the
    // display's is reset before use; RenderLists then checks `ready`, so the two steps belong
    // together.
    VectorDecayHistory* designated = params.history.Get();
    VectorDecayHistory& history = designated ? *designated : ownHistory;
    if (history.generation != generation) history.Reset(generation);
    return history;
}

void VectorDisplay::RenderLists(bool clear) {
    // Every early stop empties the lists: effects append again next frame,
    // and a display that cannot draw must not grow without bound.
    RenderBuffer* buffer = RenderBuffer::Current;
    // Written as !(x > 0) so that a NaN field of view stops the render too.
    if (!created || width <= 0 || height <= 0 || !buffer || !(buffer->camera.fieldOfView > 0.0f))
        return drawList.ClearCounts();
    VectorDecayHistory& history = ChooseHistory();
    if (!history.ready) return drawList.ClearCounts();
    // The mask wraps the running index, which works only while the slot count is a power of two:
    // with 32 slots, index 33 becomes 33 & 31 = 1.
    const int index = RenderState::clock.decayIndex & (kVectorHistorySlots - 1);
    // Done before the empty check. Otherwise a frame without primitives would leave the slot's
    // content from the last time round, and later frames would draw it as if it were recent.
    history.ForgetSlot(index);
    if (drawList.IsEmpty()) return drawList.ClearCounts(); // no offscreen pass, no trails

    // Both ranges are ordered before any uniform or quad input reads them.
    OrderRange(params.fogZMinMax);
    OrderRange(params.thicknessMinMax);
    const GLuint caller = BeginOffscreen(clear);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    const glm::mat4 mvp = buffer->camera.mvp;
    // Stored before drawing, because under Decay Camera even the slot of this frame takes its
    // camera from the history.
    history.cameras[static_cast<size_t>(index)] = mvp;
    // Written back because GetSlotAlpha reads the field again for the ramp. The whole number below
    // bounds every slot loop.
    params.decaySteps = ClampDecaySteps(params.decaySteps);
    const int steps = static_cast<int>(params.decaySteps);
    // Unit 2 is where the triangle program's shadow sampler was set to read.
    if (Framebuffer* shadow = params.shadowFramebuffer.Get()) glBindTextureUnit(2, shadow->GetDepthTexture());

    // Triangles go first: by default they write depth, and the strips and dots that follow test
    // against it, so those behind a triangle are hidden.
    DrawTriangles(history, index, steps, mvp);
    DrawTexturedTriangles(mvp);
    DrawStripsOrDots(history, VectorHistory_Strips, index, steps, mvp);
    DrawStripsOrDots(history, VectorHistory_Dots, index, steps, mvp);

    glBindVertexArray(0);
    glDisable(GL_DEPTH_TEST);
    // Units 0 to 2 are the ones the draws above bind.
    for (GLuint unit = 0; unit < 3; ++unit) glBindTextureUnit(unit, 0);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE); // the triangles' culling would reach the effects after this one
    EndOffscreen(caller);

    // Counted before ClearCounts sets the lists back to zero.
    RenderState::vectorTotals.dots += drawList.dots.count;
    RenderState::vectorTotals.segments += drawList.segmentCount;
    RenderState::vectorTotals.triangles += drawList.triangles.count + drawList.texturedTriangles.count;
    drawList.ClearCounts();
}

void VectorDisplay::SetCommonUniforms(const VectorUniformLocations& location, const glm::mat4& mvp, float alpha) {
    // glUniform writes to the program in use, so the caller must have bound the program that
    // `location` belongs to. GL ignores a location of -1, so one list serves programs that lack
    // some of these uniforms.
    const auto at = [&location](int uniform) { return location[static_cast<size_t>(uniform)]; };
    const VectorDisplayParams& q = params;
    glUniformMatrix4fv(at(VectorUniform_MVP), 1, GL_FALSE, glm::value_ptr(mvp));
    glUniformMatrix4fv(at(VectorUniform_LIGHT_MVP), 1, GL_FALSE, glm::value_ptr(lightMatrix));
    glUniform2f(at(VectorUniform_VIEWPORT), usedSize.x, usedSize.y);
    glUniform1f(at(VectorUniform_DECALZ), 0.0f);
    glUniform1f(at(VectorUniform_ALPHA), alpha);
    glUniform3fv(at(VectorUniform_COLOR_AMBIENT), 1, glm::value_ptr(q.ambientColor));
    glUniform4fv(at(VectorUniform_COLOR_BLACK), 1, glm::value_ptr(q.colorBlack));
    glUniform3fv(at(VectorUniform_COLOR_LIGHT), 1, glm::value_ptr(q.lightColor));
    glUniform3fv(at(VectorUniform_COLOR_FOG), 1, glm::value_ptr(q.fogColor));
    glUniform4f(at(VectorUniform_PARAM_COLOR), q.colorIntensity, q.colorGamma, 0.0f, 0.0f);
    // The mask travels as a float with a half added: FogMask_RGBA is sent as 3.5, which truncates
    // back to 3 despite small errors.
    glUniform4f(at(VectorUniform_PARAM_FOG), q.fogZMinMax.x, q.fogZMinMax.y, q.fogPower,
                static_cast<float>(q.fogMask) + 0.5f);
    glUniform4f(at(VectorUniform_PARAM_LIGHT), q.lightDiffuse, q.lightSpecular, q.lightShadow, 0.0f);
    // The soft range is given in shadow sizes and scaled by the half size in w: the defaults (0,
    // 1) and 100 give 0 and 100.
    glUniform4f(at(VectorUniform_PARAM_SHADOW), q.shadowBias.x, q.shadowBias.y, q.shadowFall.x * q.shadowPosDist.w,
                q.shadowFall.y * q.shadowPosDist.w);
    glUniform3fv(at(VectorUniform_DIRECTION_LIGHT), 1, glm::value_ptr(q.lightDirection));
    // The factor 10 must stay the same as in GetQuadInputs, which hands this range to the quad
    // placement. The default 0.1 to 2 becomes 1 to 20.
    glUniform2f(at(VectorUniform_THICKNESS_RANGE), 10.0f * q.thicknessMinMax.x, 10.0f * q.thicknessMinMax.y);
    glUniform1f(at(VectorUniform_THICKNESS_FACTOR), q.thicknessFactor);
    // Untextured until DrawTexturedRuns sets the type for each of its runs.
    glUniform1i(at(VectorUniform_TEXTURE_TYPE), -1);
    glUniform4fv(at(VectorUniform_PROJECTION_PLAN), 1, glm::value_ptr(q.projectionPlan));
}

// The decay alpha slot `age` frames old of `kind` is drawn at; 0 when it is
// not drawn (empty, or faded out).
float VectorDisplay::GetSlotAlpha(const VectorDecayHistory& history, int kind, int index, int age) const {
    // Drawing, widening and the fog test all ask here, so they agree on which slots count. They
    // compare with exactly 0, so a slot that is not drawn must return 0 and not a tiny value.
    const int slot = HistorySlot(index, age);
    if (history.slots[static_cast<size_t>(slot)][static_cast<size_t>(kind)].count <= 0) return 0.0f;
    const float alpha = DecayAlpha(age, params.decaySteps, params.decayInitial, params.decayFinal, params.decayRamp);
    return alpha > 0.0f ? alpha : 0.0f; // NaN included
}

// What this frame widens `kind` with through `mvp`.
VectorQuadInputs VectorDisplay::GetQuadInputs(int kind, const glm::mat4& mvp) const {
    // Strips get a zero plane, so a changed projection plan does not make their quads count as out
    // of date. WidenSlots fills in the camera and the last member for each slot.
    return {mvp, usedSize, 10.0f * params.thicknessMinMax, params.thicknessFactor,
            kind == VectorHistory_Dots ? params.projectionPlan : glm::vec4(0.0f), false};
}

// The camera slot `slot` is drawn with: its own under Decay Camera.
const glm::mat4& VectorDisplay::GetSlotCamera(const VectorDecayHistory& history, int slot, const glm::mat4& mvp) const {
    // The result may refer to the `mvp` passed in, so that matrix must outlive it.
    return params.decayCamera ? history.cameras[static_cast<size_t>(slot)] : mvp;
}

// Draws the slots of `kind` from age 0 (newest first) or from the oldest,
// each at its decay alpha; every slot after the first adds over it.
void VectorDisplay::DrawSlots(VectorDecayHistory& history, int kind, int index, int steps, bool newestFirst,
                              const VectorUniformLocations& location) {
    const GLint alphaLocation = location[VectorUniform_ALPHA];
    const GLint mvpLocation = location[VectorUniform_MVP];
    for (int n = 0; n < steps; ++n) {
        // With 4 steps the ages run 0, 1, 2, 3 newest first and 3, 2, 1, 0 otherwise.
        const int age = newestFirst ? n : steps - 1 - n;
        const int slot = HistorySlot(index, age);
        const float alpha = GetSlotAlpha(history, kind, index, age);
        if (alpha == 0.0f) continue;
        glUniform1f(alphaLocation, alpha);
        // Without Decay Camera the matrix from SetCommonUniforms holds for every slot.
        if (params.decayCamera)
            glUniformMatrix4fv(mvpLocation, 1, GL_FALSE, glm::value_ptr(history.cameras[static_cast<size_t>(slot)]));
        const VectorDecayHistory::SlotBuffer& buffer =
            history.slots[static_cast<size_t>(slot)][static_cast<size_t>(kind)];
        glBindVertexArray(buffer.vertexArray);
        // A triangle entry is three vertices. For quads, the inside count is passed only if the
        // slot was widened in that order; otherwise its first quads are not the inside ones and 0
        // is passed.
        if (kind == VectorHistory_Triangles)
            glDrawArrays(GL_TRIANGLES, 0, buffer.count * 3);
        else
            quadRuns.Draw(history.QuadCount(slot, kind), buffer.widenedWith.insideFirst ? buffer.insideQuads : 0);
        // Only triangles change state between slots. Strips and dots keep the depth and blend
        // state that DrawStripsOrDots set, for the first slot as for the rest.
        if (kind == VectorHistory_Triangles) AddOverFirstSlot();
    }
}

// Widens the dots or strips of every slot about to be drawn into quads, unless
// a slot's quads were widened with the same camera and thickness already.
void VectorDisplay::WidenSlots(VectorDecayHistory& history, int kind, int index, int steps, const glm::mat4& mvp,
                              bool orderFree) {
    const VectorProgram& p = programs[static_cast<size_t>((kind == VectorHistory_Strips ? kStrips : kDots).program)];
    VectorQuadInputs inputs = GetQuadInputs(kind, mvp);
    bool bound = false;
    for (int age = 0; age < steps; ++age) {
        if (GetSlotAlpha(history, kind, index, age) == 0.0f) continue;
        const int slot = HistorySlot(index, age);
        VectorDecayHistory::SlotBuffer& buffer = history.slots[static_cast<size_t>(slot)][static_cast<size_t>(kind)];
        inputs.mvp = GetSlotCamera(history, slot, mvp);
        // Putting the inside quads first changes the order of drawing, so it is allowed only where
        // the order cannot show in the result.
        inputs.insideFirst = orderFree && buffer.insideQuads > 0;
        // The inputs are compared as a whole. Under Decay Camera an old slot keeps its matrix, so
        // its quads are reused until the size, the thickness, the order or, for dots, the plane
        // changes; otherwise a moving camera widens every drawn slot again.
        if (buffer.widened && buffer.widenedWith == inputs) continue;
        // The expander is bound at the first slot that needs it, so a frame whose quads are all up
        // to date switches no program.
        if (!bound) {
            glUseProgram(p.expander);
            SetCommonUniforms(p.expanderLocation, mvp, 1.0f);
            bound = true;
        }
        glUniformMatrix4fv(p.expanderLocation[VectorUniform_MVP], 1, GL_FALSE, glm::value_ptr(inputs.mvp));
        glUniform1i(p.expanderLocation[VectorUniform_INSIDE_FIRST], inputs.insideFirst ? 1 : 0);
        history.Widen(slot, kind, inputs.insideFirst);
        buffer.widened = true;
        buffer.widenedWith = inputs;
    }
    if (!bound) return;
    UnbindVectorWidening();
    // The compute stage wrote the quads that DrawSlots reads as vertex attributes. Without the
    // barrier the draw could read old data. One barrier after the last slot covers them all.
    glMemoryBarrier(GL_VERTEX_ATTRIB_ARRAY_BARRIER_BIT);
}

void VectorDisplay::DrawTriangles(VectorDecayHistory& history, int index, int steps, const glm::mat4& mvp) {
    history.Upload(index, VectorHistory_Triangles, drawList.triangles.begin(), drawList.triangles.count,
                   sizeof(VectorTriangle));
    // The total and not this frame's count decides, so trails still draw in a frame that added
    // other primitives but no triangles.
    if (history.totals[VectorHistory_Triangles] <= 0) return;
    const VectorProgram& p = programs[VectorProgram_Triangle];
    glUseProgram(p.program);
    SetCommonUniforms(p.location, mvp, 1.0f);
    SetCulling(params.triangleCulling);
    ApplyDepthState(GetDepthOpState(params.triangleDepthOp, DepthOp_TestWrite));
    // This state holds for the first slot drawn; DrawSlots switches to adding after it.
    ApplyBlendState(GetColorOpBlend(params.triangleColorOp, ColorOp_Copy));
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Newest first, so the current triangles are the ones that write depth and the older ones are
    // tested against them.
    DrawSlots(history, VectorHistory_Triangles, index, steps, true, p.location);
}

// This frame's textured triangles only, in runs of equal batch keys.
void VectorDisplay::DrawTexturedTriangles(const glm::mat4& mvp) {
    if (drawList.texturedTriangles.count <= 0) return;
    FillTexturedBuffer();
    glBindVertexArray(texturedVertexArray);
    const VectorProgram& p = programs[VectorProgram_Triangle];
    glUseProgram(p.program);
    SetCommonUniforms(p.location, mvp, 1.0f);
    // The state is fixed here and does not follow the triangle ops. It has to be set in full,
    // since DrawSlots may have left blending on and depth writes off.
    SetCulling(false);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_BLEND);
    ApplyDepthState({true, true});
    DrawTexturedRuns();
}

void VectorDisplay::FillTexturedBuffer() {
    UploadGrowing(texturedBuffer, texturedCapacity, drawList.texturedTriangles.count, sizeof(VectorTriangle),
                  drawList.texturedTriangles.begin());
}

void VectorDisplay::DrawTexturedRuns() {
    const VectorProgram& p = programs[VectorProgram_Triangle];
    const auto at = [&p](int uniform) { return p.location[static_cast<size_t>(uniform)]; };
    const VectorTextureSetup* setups = drawList.textureSetups.get();
    const int count = drawList.texturedTriangles.count;
    // A run ends where the key changes, and `end` starts at first + 1, so each pass takes at least
    // one triangle. Keys 7, 7, 9 give two draws: 6 vertices from 0, then 3 from 6. Equal keys that
    // are not neighbours stay separate, which keeps the order of appending.
    for (int first = 0, end = 0; first < count; first = end) {
        // The first setup speaks for the whole run, so triangles with equal keys must also share
        // textures, uv and material setup.
        const VectorTextureSetup& setup = setups[first];
        for (end = first + 1; end < count && setups[end].batchKey == setup.batchKey;) ++end;
        glBindTextureUnit(0, setup.texture);
        // 0 and -1 are markers and not texture names. Unit 1 then keeps what it had, and the type
        // uniform tells the shader which case it is.
        if (setup.secondTexture != 0 && setup.secondTexture != -1)
            glBindTextureUnit(1, static_cast<GLuint>(setup.secondTexture));
        glUniform1i(at(VectorUniform_TEXTURE_TYPE), TextureType(setup));
        glUniform4fv(at(VectorUniform_TEXTURE_SETUP_UV), 1, glm::value_ptr(setup.uvSetup * params.mappingFactorUv));
        glUniform4fv(at(VectorUniform_TEXTURE_SETUP_MAT), 1,
                     glm::value_ptr(setup.materialSetup * params.mappingFactorMat));
        glDrawArrays(GL_TRIANGLES, first * 3, (end - first) * 3);
    }
}

void VectorDisplay::DrawStripsOrDots(VectorDecayHistory& history, int kind, int index, int steps,
                                     const glm::mat4& mvp) {
    const PointKind& k = kind == VectorHistory_Strips ? kStrips : kDots;
    const VectorArray<VectorVertex>& list = kind == VectorHistory_Strips ? drawList.strips : drawList.dots;
    // Runs even when the list is empty, so the slot is filled anew for this frame before the
    // totals are read.
    FillPointSlot(history, kind, index, {list.begin(), list.end()}, k.depthLeavingFlags, mvp);
    if (history.totals[static_cast<size_t>(kind)] <= 0) return;
    const VectorDepthState depth = GetDepthOpState(params.*k.depthOp, DepthOp_Test);
    const VectorBlendState blend = GetColorOpBlend(params.*k.colorOp, ColorOp_AlphaAdd);
    // The offscreen target is RGBA8, as IsDrawOrderFree needs.
    WidenSlots(history, kind, index, steps, mvp, IsDrawOrderFree(depth, blend));
    // Asked after FillPointSlot, which has just measured the bounds of the new slot. Fog that
    // cannot reach any drawn slot lets a program with fewer steps do the work.
    const int brushSteps = GetBrushSteps(params, CanFogReachSlots(history, kind, index, steps, mvp));
    const VectorProgram& p = programs[static_cast<size_t>(k.program)];
    const VectorUniformLocations& location = p.GetBrushLocations(brushSteps);
    // Bound after WidenSlots, which may leave the expander in use. The locations must come from
    // the same variant as the program.
    glUseProgram(p.GetBrushProgram(brushSteps));
    SetCommonUniforms(location, mvp, 1.0f);
    SetCulling(false);
    ApplyDepthState(depth);
    ApplyBlendState(blend);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const GLuint brush = params.*k.texture;
    glBindTextureUnit(0, brush ? brush : GetVectorBrushTexture());
    // Oldest first, so the newest slot is drawn last and lies over its trail where the blend
    // depends on order.
    DrawSlots(history, kind, index, steps, false, location);
}

// This frame's dots or strips into slot `index`, with what drawing them needs:
// their box, strip pieces, and the places that put quads inside the view first.
void VectorDisplay::FillPointSlot(VectorDecayHistory& history, int kind, int index,
                                  std::span<const VectorVertex> points, int32_t depthLeavingFlags,
                                  const glm::mat4& mvp) {
    history.Upload(index, kind, points.data(), static_cast<int>(points.size()), sizeof(VectorVertex));
    // The bounds stay with the slot, so later frames can test an old slot against the fog without
    // its points.
    history.slots[static_cast<size_t>(index)][static_cast<size_t>(kind)].bounds =
        MeasureVectorPoints(points, depthLeavingFlags);
    // The places are worked out here with the camera of the frame that fills the slot; WidenSlots
    // does not work them out again when the camera moves.
    const VectorQuadInputs inputs = GetQuadInputs(kind, mvp);
    int inside = 0;
    if (kind == VectorHistory_Strips) {
        // `stripPieces` and `quadPlaces` are working storage shared by both kinds and refilled on
        // each call. The pieces must be collected before they are uploaded and placed.
        CollectStripPieces(points, stripPieces);
        history.UploadPieces(index, stripPieces);
        inside = PlaceStripPiecesInsideFirst(points, stripPieces, inputs, quadPlaces);
    } else {
        inside = PlaceDotsInsideFirst(points, inputs, quadPlaces);
    }
    history.UploadPlaces(index, kind, quadPlaces, inside);
}

// Whether the fog can touch any slot of `kind` about to be drawn.
bool VectorDisplay::CanFogReachSlots(const VectorDecayHistory& history, int kind, int index, int steps,
                                     const glm::mat4& mvp) const {
    // One program draws all the slots of a kind, so a single slot within reach settles it. With no
    // slot to draw the answer is false.
    for (int age = 0; age < steps; ++age) {
        if (GetSlotAlpha(history, kind, index, age) == 0.0f) continue;
        const int slot = HistorySlot(index, age);
        const VectorPointBounds& bounds = history.slots[static_cast<size_t>(slot)][static_cast<size_t>(kind)].bounds;
        if (CanFogReach(bounds, GetSlotCamera(history, slot, mvp), params)) return true;
    }
    return false;
}
